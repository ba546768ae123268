#pragma once
// The more pane: each layer's sound, transposition, detune and pan, the phaser and the sampler
// filter with its envelope, bound to the conductor's parameters. The sound buttons show
// "layer: name" of the sound the layer's parameter names, looked up in the sound database.
// Decided here: the scenes "MorePanel" (pad) and "MorePanelPhone" are built in code (`scene`);
// "SegueToSoundPicker" shows the picker over the whole screen.
#include <memory>
#include <string>

#include "platform/uikit/NSLayoutConstraint.hpp"
#include "tessaline/audio/SFZCollection.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/screens/ControlPanel.hpp"
#include "tessaline/screens/PCMController.hpp"

struct UIStoryboardScene;

// The instrument's sound list, read from the assets bundle's database at every call; nothing
// without the bundle, its sound folder or a readable database.
std::shared_ptr<SFZCollection> defaultSFZCollection();

class MoreController : public ControlPanel, public PCMControllerDelegate {
public:
    MoreController() { prevMainLeftConstraint = prevMainRightConstraint = 24; }
    explicit MoreController(const NSCoder& coder) : ControlPanel(coder) {
        prevMainLeftConstraint = prevMainRightConstraint = 24;
    }
    static UIStoryboardScene scene(bool phone);

    std::weak_ptr<ParameterTextButton> layer1SoundButton;
    std::weak_ptr<DualImageKnob> layer1SemiTuneKnob, layer1DetuneKnob, layer1PanKnob;
    std::weak_ptr<ParameterTextButton> layer2SoundButton;
    std::weak_ptr<DualImageKnob> layer2SemiTuneKnob, layer2DetuneKnob, layer2PanKnob;
    std::weak_ptr<ToggleSwitchTessaline> phaserToggle;
    std::weak_ptr<DualImageKnob> phaserSpeedKnob, phaserFeedbackKnob, phaserNotchKnob;
    std::weak_ptr<ToggleSwitchTessaline> samplerFilterToggle;
    std::weak_ptr<ImageKnob> samplerCutoffKnob, samplerRezKnob, samplerTrackingKnob, samplerFilterAttackKnob,
        samplerFilterDecayKnob, samplerFilterSustainKnob, samplerFilterReleaseKnob, samplerFilterStrengthKnob;
    int selectedLayer = 1;

    std::vector<std::shared_ptr<ParameterController>> parameterControls() const override;
    void bindParameters();
    // The picker's report: `name` loads into layer 1, any other layer number means layer 2.
    void soundSelected(int layer, const std::string& name) override;
    // The sound buttons' actions: open the picker for that layer.
    void soundPickerOneTapped();
    void soundPickerTwoTapped();
    void prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender) override;
    // "layer: name" for a layer sound value ("n/a" for an unknown id).
    static std::string soundTitle(int layer, double value);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
};
