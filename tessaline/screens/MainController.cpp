/*
 * Runs the pane that holds the volume, reverb, limiter, pan, delay, glide and envelope controls,
 * along with a plot of the master output. The scene builds the views and stores them in the
 * controller's outlets; a single table then ties each control to a field of the conductor, and is
 * read both for listing the controls and for binding them. The plot needs a conductor and its
 * container, so its setup is tried at load and again on each appearance until it succeeds.
 */
#include "tessaline/screens/MainController.hpp"

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/PaneScenes.hpp"

namespace {
// The controls in binding order with the conductor field each one moves.
template <auto Outlet>
constexpr auto outlet = outletOf<MainController, Outlet>;
// parameterControls and bindParameters both read this table, so the list and the bindings cannot
// drift apart. A new control needs a row here as well as an outlet filled in scene; without the
// row it shows but moves nothing.
const ControlBinding<MainController> kBindings[] = {
    {outlet<&MainController::mainVolumeKnob>, &Conductor::volumeMasterControl},
    {outlet<&MainController::layer1VolumeKnob>, &Conductor::layer1VolumeControl},
    {outlet<&MainController::layer2VolumeKnob>, &Conductor::layer2VolumeControl},
    {outlet<&MainController::verbToggle>, &Conductor::reverbEnableControl},
    {outlet<&MainController::verbSizeKnob>, &Conductor::reverbSizeControl},
    {outlet<&MainController::verbMixKnob>, &Conductor::reverbMixControl},
    {outlet<&MainController::limiterLevelKnob>, &Conductor::limiterControl},
    {outlet<&MainController::autoPanRateKnob>, &Conductor::autopanControl},
    {outlet<&MainController::delayToggle>, &Conductor::delayEnableControl},
    {outlet<&MainController::delayTimeKnob>, &Conductor::delayTimeControl},
    {outlet<&MainController::delayFeedbackKnob>, &Conductor::delayFeedbackControl},
    {outlet<&MainController::delayMixKnob>, &Conductor::delayMixControl},
    {outlet<&MainController::monoToggle>, &Conductor::monoEnableControl},
    {outlet<&MainController::glideKnob>, &Conductor::glideTimeControl},
    {outlet<&MainController::attackKnob>, &Conductor::attackControl},
    {outlet<&MainController::decayKnob>, &Conductor::decayControl},
    {outlet<&MainController::sustainKnob>, &Conductor::sustainControl},
    {outlet<&MainController::releaseKnob>, &Conductor::releaseControl},
};

std::shared_ptr<BRNodeOutputPlot> firstPlot(const std::shared_ptr<UIView>& container) {
    if (!container) return nullptr;
    for (const auto& v : container->subviews())
        if (auto plot = std::dynamic_pointer_cast<BRNodeOutputPlot>(v)) return plot;
    return nullptr;
}
}  // namespace

std::vector<std::shared_ptr<ParameterController>> MainController::parameterControls() const {
    return boundControls(*this, kBindings);
}

void MainController::bindParameters() { bindControls(*this, kBindings); }

void MainController::viewDidLoad() {
    ControlPanel::viewDidLoad();
    setupOutputPlot();
}

void MainController::viewWillAppear(bool animated) {
    ControlPanel::viewWillAppear(animated);
    setupOutputPlot();
    schedulePhoneMargins();
}

// The controls are bound again on each appearance, ahead of the base class's own step. The plot is
// then fitted to the container's present size; its origin stays at 0,0 because a frame is given in
// the superview's coordinates.
void MainController::viewDidAppear(bool animated) {
    bindParameters();
    ControlPanel::viewDidAppear(animated);
    const auto container = fftContainer.lock();
    if (const auto plot = firstPlot(container))
        plot->setFrame({0, 0, container->frame().width(), container->frame().height()});
}

// Can be called repeatedly: it returns at once while the conductor or the container is missing,
// and also once a plot exists, so one pane never gets a second plot or a second tap recognizer.
void MainController::setupOutputPlot() {
    const auto container = fftContainer.lock();
    if (!conductor || outputPlot || !container) return;
    // Loops over a copy of the list, since removing a view changes the container's own list during
    // the loop.
    for (auto subviews = container->subviews(); const auto& v : subviews) v->removeFromSuperview();
    const CGRect f = container->frame();
    outputPlot = BRNodeOutputPlot::create(conductor->instrument->masterAmplifier, {0, 0, f.width(), f.height()}, 1024);
    // The last component is alpha, so at 0 the background is fully transparent and the container
    // shows through.
    outputPlot->setBackgroundColor(UIColor(62 / 255.0, 62 / 255.0, 67 / 255.0, 0));
    outputPlot->setColor(UIColor(0.6841546, 0.8608411, 0.9943129, 1));
    outputPlot->setGain(1.25f);
    outputPlot->setShouldFill(isAudioPlotFilled);
    // Made before the pane is laid out: it follows its container from then on.
    outputPlot->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    container->addSubview(outputPlot);
    // The pane holds the plot, the plot its recognizer and the recognizer this closure; a strong
    // reference here would close that circle and the pane would never be freed.
    std::weak_ptr<MainController> weak = std::static_pointer_cast<MainController>(shared_from_this());
    auto tap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer&) {
        if (const auto pane = weak.lock()) pane->audioPlotToggled();
    });
    outputPlot->addGestureRecognizer(tap);
}

// The flag belongs to the pane and not to the plot, so a tap is remembered even if no plot is
// found, and setupOutputPlot starts a new plot from it.
void MainController::audioPlotToggled() {
    isAudioPlotFilled = !isAudioPlotFilled;
    if (const auto plot = firstPlot(fftContainer.lock())) plot->setShouldFill(isAudioPlotFilled);
}

UIStoryboardScene MainController::scene(bool phone) {
    UIStoryboardScene s;
    s.identifier = phone ? "MainPanelPhone" : "MainPanel";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<MainController>(coder); };
    s.buildView = [phone](UIViewController& vc) {
        auto& c = static_cast<MainController&>(vc);
        PaneBuilder b(c, phone);
        // The two numbers are the place in a grid, counted from 0: across 0 to 6, then down 0 to
        // 2. RELEASE at 3, 2 is the last knob of the bottom row, and the plot's area begins next
        // to it at 4, 2. MIX appears twice, for reverb and for delay, so a title alone does not
        // identify a knob.
        c.mainVolumeKnob = b.knob<DualImageKnob>("MASTER", 0, 0);
        c.layer1VolumeKnob = b.knob<DualImageKnob>("LAYER 1", 1, 0);
        c.layer2VolumeKnob = b.knob<DualImageKnob>("LAYER 2", 2, 0);
        c.verbToggle = b.toggle("REVERB", 3, 0);
        c.verbSizeKnob = b.knob<DualImageKnob>("SIZE", 4, 0);
        c.verbMixKnob = b.knob<DualImageKnob>("MIX", 5, 0);
        c.limiterLevelKnob = b.knob<DualImageKnob>("LIMITER", 6, 0);
        c.autoPanRateKnob = b.knob<ImageKnob>("AUTO PAN", 0, 1);
        c.delayToggle = b.toggle("DELAY", 1, 1);
        c.delayTimeKnob = b.knob<ImageKnob>("TIME", 2, 1);
        c.delayFeedbackKnob = b.knob<ImageKnob>("FEEDBACK", 3, 1);
        c.delayMixKnob = b.knob<ImageKnob>("MIX", 4, 1);
        c.monoToggle = b.toggle("MONO", 5, 1);
        c.glideKnob = b.knob<ImageKnob>("GLIDE", 6, 1);
        c.attackKnob = b.knob<ImageKnob>("ATTACK", 0, 2);
        c.decayKnob = b.knob<ImageKnob>("DECAY", 1, 2);
        c.sustainKnob = b.knob<ImageKnob>("SUSTAIN", 2, 2);
        c.releaseKnob = b.knob<ImageKnob>("RELEASE", 3, 2);
        c.fftContainer = b.area(4, 2, 3, 1);
        c.headsUpLabel = b.headsUp();
        // Called once every control is placed; the two constraints it returns are kept in the
        // controller so the side margins can be changed later.
        auto [left, right] = b.finish();
        c.mainLeftConstraint = left;
        c.mainRightConstraint = right;
    };
    return s;
}
