/*
 * Connects a buffered unit to one signal kernel, which receives its parameter changes, playback
 * calls, table operations and render cycles. The kernel is made when a subclass constructor runs
 * createKernel, and gets the output bus's channel count and rate at allocation. The plain
 * forwarding calls do nothing, or return 0 or false, while there is no kernel.
 */
#include "brindle/internals/BRAudioUnitBase.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

BRAudioUnitBase::BRAudioUnitBase(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                                 bool allocateInputBus, bool clearOutputBuffer)
    : BufferedAudioUnit(desc, options, allocateInputBus, clearOutputBuffer) {
    // The qualified call stores an empty tree without binding it, so the unit has a tree before a
    // subclass supplies its own.
    AUAudioUnit::setParameterTree(AUParameterTreeExt::treeWithChildren({}));
}

BRAudioUnitBase::~BRAudioUnitBase() = default;

BRDSPBase* BRAudioUnitBase::initDSPWithSampleRate(double, AVAudioChannelCount) { return nullptr; }

void BRAudioUnitBase::createKernel() {
    auto format = BRSettings::audioFormat();
    // Takes ownership of the hook's raw pointer and deletes an earlier kernel, so a tree bound
    // before this point must be set again.
    _dsp.reset(initDSPWithSampleRate(format->sampleRate(), format->channelCount()));
}

void BRAudioUnitBase::setParameterTree(std::shared_ptr<AUParameterTree> tree) {
    if (tree) {
        // Both callbacks capture the pointer as it is now. A tree set before createKernel has run
        // keeps a null one: writes are dropped and reads give 0.
        BRDSPBase* k = _dsp.get();
        tree->setImplementorValueObserver([k](AUParameter* p, AUValue v) {
            if (k) k->setParameter(p->address(), v, false);
        });
        tree->setImplementorValueProvider([k](AUParameter* p) { return k ? k->getParameter(p->address()) : 0.0f; });
        tree->setImplementorStringFromValueCallback(
            [](AUParameter* p, const AUValue* v) { return BRParameterValueText(p, v, "%.2f"); });
    }
    AUAudioUnit::setParameterTree(std::move(tree));
}

float BRAudioUnitBase::parameterWithAddress(AUParameterAddress address) {
    return _dsp ? _dsp->getParameter(address) : 0.0f;
}
void BRAudioUnitBase::setParameterWithAddress(AUParameterAddress address, AUValue value) {
    if (_dsp) _dsp->setParameter(address, value, false);
}
void BRAudioUnitBase::setParameterImmediatelyWithAddress(AUParameterAddress address, AUValue value) {
    if (_dsp) _dsp->setParameter(address, value, true);
}
void BRAudioUnitBase::start() {
    if (_dsp) _dsp->start();
}
void BRAudioUnitBase::stop() {
    if (_dsp) _dsp->stop();
}
// Bypass and playback are one state, held by the kernel; without a kernel the unit counts as
// bypassed.
bool BRAudioUnitBase::shouldBypassEffect() const { return !isPlaying(); }
void BRAudioUnitBase::setShouldBypassEffect(bool bypass) {
    if (bypass) {
        stop();
    } else {
        start();
    }
}
bool BRAudioUnitBase::isPlaying() const { return _dsp && _dsp->isPlaying(); }
bool BRAudioUnitBase::isSetUp() const { return _dsp && _dsp->isSetup(); }
void BRAudioUnitBase::clear() {
    if (_dsp) _dsp->clear();
}
void BRAudioUnitBase::initializeConstant(float value) {
    if (_dsp) _dsp->initializeConstant(value);
}
void BRAudioUnitBase::setupWaveform(std::int32_t size) {
    if (_dsp) _dsp->setupWaveform(static_cast<std::uint32_t>(size));
}
void BRAudioUnitBase::setWaveformValue(float value, std::uint32_t index) {
    if (_dsp) _dsp->setWaveformValue(index, value);
}
void BRAudioUnitBase::setupAudioFileTable(float* data, std::uint32_t size) {
    if (_dsp) _dsp->setUpTable(data, size);
}
void BRAudioUnitBase::setPartitionLength(std::int32_t length) {
    if (_dsp) _dsp->setPartitionLength(length);
}
void BRAudioUnitBase::initConvolutionEngine() {
    if (_dsp) _dsp->initConvolutionEngine();
}

void BRAudioUnitBase::allocateRenderResources() {
    // Checked before the base allocates, so a refusal leaves nothing to undo.
    if (!_dsp) throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
    BufferedAudioUnit::allocateRenderResources();
    const auto& format = (*outputBusses())[0]->format();
    // The kernel was made for the framework format, and the output bus may have another one by
    // now, so it is set up again before the reset.
    _dsp->init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
    _dsp->reset();
}

void BRAudioUnitBase::deallocateRenderResources() {
    if (_dsp) _dsp->deinit();
    BufferedAudioUnit::deallocateRenderResources();
}

BRProcessEventsBlock BRAudioUnitBase::processEventsBlock(const std::shared_ptr<AVAudioFormat>&) {
    BRDSPBase* k = _dsp.get();
    return [k](const AudioBufferList* in, AudioBufferList* out, const AudioTimeStamp* ts, AUAudioFrameCount frames,
               const AURenderEvent* events) {
        // The buffers must be set first, because the kernel works on them while it processes the
        // events. The input list is null for a unit without an input.
        k->setBuffers(const_cast<AudioBufferList*>(in), out);
        k->processWithEvents(ts, frames, events);
    };
}
