#pragma once
// The main pane: master and layer volumes, reverb, limiter, auto-pan, delay, mono with glide and
// the amplitude envelope, bound to the conductor's parameters, and a live waveform of the
// instrument's output that a tap switches between filled and outline.
// Decided here: the scenes "MainPanel" (pad, designed at 1024 × 768) and "MainPanelPhone" are
// built in code (`scene`).
#include <memory>

#include "brindle/ui/BRNodeOutputPlot.hpp"
#include "platform/uikit/NSLayoutConstraint.hpp"
#include "platform/uikit/UILabel.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/screens/ControlPanel.hpp"

struct UIStoryboardScene;

struct UIConstants {
    UIConstants() = delete;
    // A pane at most this wide uses its narrow margins.
    static constexpr CGFloat narrowWidth = 736;
    // The keyboard's top constraint when the root screen shows the keyboard again.
    static constexpr CGFloat keyboardTop = 170;
};

class MainController : public ControlPanel {
public:
    MainController() = default;
    explicit MainController(const NSCoder& coder) : ControlPanel(coder) {}
    static UIStoryboardScene scene(bool phone);

    std::weak_ptr<DualImageKnob> mainVolumeKnob, layer1VolumeKnob, layer2VolumeKnob;
    std::weak_ptr<ToggleSwitchTessaline> verbToggle;
    std::weak_ptr<DualImageKnob> verbSizeKnob, verbMixKnob, limiterLevelKnob;
    std::weak_ptr<ImageKnob> autoPanRateKnob;
    std::weak_ptr<ToggleSwitchTessaline> delayToggle;
    std::weak_ptr<ImageKnob> delayTimeKnob, delayFeedbackKnob, delayMixKnob;
    std::weak_ptr<ToggleSwitchTessaline> monoToggle;
    std::weak_ptr<ImageKnob> glideKnob, attackKnob, decayKnob, sustainKnob, releaseKnob;
    std::weak_ptr<UILabel> headsUpLabel;
    std::weak_ptr<UIView> fftContainer;
    std::shared_ptr<BRNodeOutputPlot> outputPlot;
    bool isAudioPlotFilled = true;

    std::vector<std::shared_ptr<ParameterController>> parameterControls() const override;
    void bindParameters();
    void setupOutputPlot();
    void audioPlotToggled();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
};
