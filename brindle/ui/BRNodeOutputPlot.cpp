/*
 * Carries audio from a tapped node to a plot view. The factories finish the object first and run
 * start afterwards, because the tap set-up needs a shared pointer to the plot. setupNode then
 * installs a block that picks frames on the tap thread and passes them to the virtual receive,
 * which the spectrum plot redirects through its analyser. pause and resume take the tap off and
 * put it back, guided by two flags: isConnected_ marks set-up as done, tapInstalled_ records that
 * this plot's own tap went in.
 */
#include "brindle/ui/BRNodeOutputPlot.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSException.hpp"

BRNodeOutputPlot::BRNodeOutputPlot(CGRect frame) : AudioPlotView(frame) { setupPlot(); }
BRNodeOutputPlot::BRNodeOutputPlot(const NSCoder& coder) : AudioPlotView(coder) { setupPlot(); }

void BRNodeOutputPlot::setupPlot() {
    setPlotType(AudioPlotType::buffer);
    setBackgroundColor(UIColor::white());
    setShouldCenterYAxis(true);
}

std::shared_ptr<BRNodeOutputPlot> BRNodeOutputPlot::create(std::shared_ptr<BRNode> node, CGRect frame,
                                                           std::uint32_t bufferSize) {
    return made(std::make_shared<BRNodeOutputPlot>(frame), node, bufferSize);
}

std::shared_ptr<BRNodeOutputPlot> BRNodeOutputPlot::create(const NSCoder& coder) {
    return made(std::make_shared<BRNodeOutputPlot>(coder), BRManager::output(), 1024);
}

// Cannot be part of the constructor: shared_from_this needs an owning shared pointer, and the
// virtual setupNode would not reach a subclass's override there.
void BRNodeOutputPlot::start(const std::shared_ptr<BRNode>& node) {
    setupNode(node);
    node_ = node;
    std::weak_ptr<BRNodeOutputPlot> weak = std::static_pointer_cast<BRNodeOutputPlot>(shared_from_this());
    for (const char* name : {"IAAConnected", "IAADisconnected"})
        observers_.push_back(NSNotificationCenter::defaultCenter().addObserver(name, nullptr, [weak](const NSNotification&) {
            if (auto self = weak.lock()) self->reconnect();
        }));
}

BRNodeOutputPlot::~BRNodeOutputPlot() {
    // The callbacks can no longer lock the plot at this point; removing the tokens keeps dead
    // observers from piling up in the centre.
    for (auto& o : observers_) NSNotificationCenter::defaultCenter().removeObserver(o);
    removeOwnTap();
}

void BRNodeOutputPlot::removeOwnTap() {
    // When installing failed, the tap on bus 0 may belong to another plot, so it must stay.
    if (!tapInstalled_ || !node_) return;
    if (auto n = node_->avAudioUnitOrNode(); n && n->engine()) n->removeTap(0);
    tapInstalled_ = false;
}

void BRNodeOutputPlot::setNode(std::shared_ptr<BRNode> node) {
    // The old tap has to come off while node_ still names the node it sits on. pause also leaves
    // isConnected_ false, without which resume would install nothing.
    pause();
    node_ = std::move(node);
    resume();
}

AVAudioNodeTapBlock BRNodeOutputPlot::tapBlock(std::weak_ptr<BRNodeOutputPlot> plot) {
    // Asked now, while the plot can still answer: once it is gone, the block has no object on
    // which to call the virtual logsWhenGone.
    const bool logs = [&] {
        auto p = plot.lock();
        return !p || p->logsWhenGone();
    }();
    return [plot = std::move(plot), logs](const std::shared_ptr<AVAudioPCMBuffer>& buffer,
                                          const std::shared_ptr<AVAudioTime>&) {
        auto self = plot.lock();
        if (!self) {
            if (logs) BRLog("Unable to create strong reference to self");
            return;
        }
        if (!buffer) return;
        float* const* data = buffer->floatChannelData();
        if (!data) return;
        // Only frames that arrived, the newest ones; never before the buffer's start.
        const AVAudioFrameCount delivered = std::min(buffer->frameLength(), buffer->frameCapacity());
        // With 4410 frames delivered and a buffer size of 1024, n is 1024 and reading starts at
        // frame 3386. With 300 delivered, n is 300 and reading starts at 0.
        const std::uint32_t n = std::min({self->bufferSize(), delivered, AudioPlotView::kMaxPoints});
        self->receive(data[0] + (delivered - n), n);
        // Views end on the main thread: a plot released meanwhile is handed back there.
        if (self.use_count() == 1) DispatchQueue::main().async([last = std::move(self)] {});
    };
}

void BRNodeOutputPlot::setupNode(const std::shared_ptr<BRNode>& input) {
    if (!isConnected_ && input) {
        if (auto n = input->avAudioUnitOrNode()) {
            try {
                n->installTap(0, bufferSize(), nullptr,
                              tapBlock(std::static_pointer_cast<BRNodeOutputPlot>(shared_from_this())));
                // Reached only if installTap did not throw, so a refused tap is never counted as
                // this plot's own.
                tapInstalled_ = true;
            } catch (const NSException& e) {
                BRLog("The output plot could not tap its node:", e.reason());
            }
        }
    }
    // Set even without a node or after a refused tap, so it does not prove that audio arrives. A
    // new attempt needs pause first, as setNode and reconnect do.
    isConnected_ = true;
}

void BRNodeOutputPlot::pause() {
    if (!isConnected_) return;
    removeOwnTap();
    isConnected_ = false;
}

// Goes through the virtual pause and resume, so a subclass's overrides take part in each
// reconnection.
void BRNodeOutputPlot::reconnect() {
    pause();
    resume();
}

// MARK: rolling and waveform plots

namespace {
void rollingLook(AudioPlotView& p, const UIColor& background) {
    p.setPlotType(AudioPlotType::rolling);
    p.setBackgroundColor(background);
    p.setColor(UIColor::green());
    p.setShouldFill(true);
    p.setShouldMirror(true);
    p.setShouldCenterYAxis(true);
}

// The caller receives only the container, which as superview keeps the plot, and with it the tap,
// alive.
std::shared_ptr<UIView> container(const std::shared_ptr<UIView>& plot, CGFloat w, CGFloat h) {
    auto view = std::make_shared<UIView>(CGRect{0, 0, w, h});
    view->addSubview(plot);
    return view;
}
}  // namespace

std::shared_ptr<BRRollingOutputPlot> BRRollingOutputPlot::create(CGRect frame, std::uint32_t bufferSize) {
    // The tap is requested with 1024 frames whatever the caller asks for. The size stored
    // afterwards only limits how many of the newest samples each block hands on, so 512 means the
    // last 512 of every delivery.
    auto p = made(std::make_shared<BRRollingOutputPlot>(frame), BRManager::output(), 1024);
    p->setBufferSize(bufferSize);
    rollingLook(*p, UIColor::white());
    return p;
}

std::shared_ptr<BRRollingOutputPlot> BRRollingOutputPlot::create(const NSCoder& coder) {
    auto p = made(std::make_shared<BRRollingOutputPlot>(coder), BRManager::output(), 1024);
    rollingLook(*p, UIColor::black());
    return p;
}

std::shared_ptr<UIView> BRRollingOutputPlot::createView(CGFloat width, CGFloat height) {
    auto p = create({0, 0, width, height}, 1024);
    // create has already applied this look on white; the second pass is there for the black
    // background.
    rollingLook(*p, UIColor::black());
    return container(p, width, height);
}

std::shared_ptr<BROutputWaveformPlot> BROutputWaveformPlot::create(std::shared_ptr<BRNode> node, CGRect frame,
                                                                   std::uint32_t bufferSize) {
    return made(std::make_shared<BROutputWaveformPlot>(frame), node, bufferSize);
}

std::shared_ptr<BROutputWaveformPlot> BROutputWaveformPlot::create(const NSCoder& coder) {
    return made(std::make_shared<BROutputWaveformPlot>(coder), BRManager::output(), 1024);
}

std::shared_ptr<UIView> BROutputWaveformPlot::createView(CGFloat width, CGFloat height) {
    auto p = create(BRManager::output(), {0, 0, width, height}, 1024);
    p->setPlotType(AudioPlotType::buffer);
    p->setBackgroundColor(UIColor::clear());
    p->setShouldCenterYAxis(true);
    return container(p, width, height);
}

// MARK: FFT plot

std::shared_ptr<BRNodeFFTPlot> BRNodeFFTPlot::create(std::shared_ptr<BRNode> node, CGRect frame,
                                                     std::uint32_t bufferSize) {
    return made(std::make_shared<BRNodeFFTPlot>(frame), node, bufferSize);
}

std::shared_ptr<BRNodeFFTPlot> BRNodeFFTPlot::create(const NSCoder& coder) {
    return made(std::make_shared<BRNodeFFTPlot>(coder), BRManager::output(), 1024);
}

void BRNodeFFTPlot::setupNode(const std::shared_ptr<BRNode>& input) {
    // The analyser takes the buffer size in force at the first set-up and keeps it: a later
    // setBufferSize changes the samples handed in, not the analyser.
    if (!isConnected() && !fft_)
        fft_ = std::make_unique<FFTAnalyser>(bufferSize(), static_cast<float>(BRSettings::sampleRate()),
                                             std::static_pointer_cast<BRNodeFFTPlot>(shared_from_this()));
    // Comes last because the tap may call receive on its own thread as soon as it is installed,
    // and fft_ must be in place by then.
    BRNodeOutputPlot::setupNode(input);
}

void BRNodeFFTPlot::receive(const float* samples, std::uint32_t count) {
    if (fft_) fft_->computeFFT(samples, count);
}

// Reached from computeFFT, thus on the thread that called receive. count covers the magnitudes
// alone, so 512 of them are passed on as 1024 values.
void BRNodeFFTPlot::fftAnalyserDidCompute(FFTAnalyser&, const float* values, std::size_t count) {
    // N values: the N/2 magnitudes, then the zeros that follow them in the analyser's array.
    updateBuffer(values, static_cast<std::uint32_t>(count * 2));
}
