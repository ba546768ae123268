#pragma once
// The root screen's pop-overs as the root controller uses them: what it hands each destination
// before it shows (`prepareRootPopover`, over the few things of the root it needs) and the owner's
// side of the pop-ups' delegate protocols (`RootPopoverOwner`). Their scenes: `rootPopOverScenes`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/controls/MIDIKnob.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"
#include "tessaline/screens/PopUpKeySettingsController.hpp"
#include "tessaline/screens/PopUpMIDIController.hpp"
#include "tessaline/screens/PopUpMODController.hpp"
#include "tessaline/screens/PopUpVelocityController.hpp"
#include "tessaline/screens/PresetSavePopOver.hpp"

class PresetsManager;

// What the segue preparation reads of the root screen.
struct RootSegueContext {
    std::shared_ptr<Conductor> conductor;  // none until one is handed over
    std::shared_ptr<SynthKeyboard> keyboard;
    std::shared_ptr<UIView> configureKeyboardButton, settingsButton, velocityButton, wheelsButton;
    std::weak_ptr<PresetPopOverDelegate> presetDelegate;
    std::weak_ptr<KeySettingsPopOverDelegate> keySettingsDelegate;
    std::weak_ptr<MIDISettingsPopOverDelegate> midiSettingsDelegate;
    std::weak_ptr<VelocityPopOverDelegate> velocityDelegate;
    std::weak_ptr<ModWheelDelegate> modWheelDelegate;
};

// Fills, sizes, colours and anchors the destination of "SegueToSave",
// "SegueToKeySettingsPopOver", "SegueToSettingsPopOver", "SegueToVelocityPopOver" and
// "SegueToMod"; other segues are left alone. A destination of another class than its segue's is
// a fault of the storyboard: it is logged and left alone.
void prepareRootPopover(const RootSegueContext& context, UIStoryboardSegue& segue);

// The root's side of the pop-ups: applies each change to the keyboard or the conductor and stores
// the settings through `saveAppSettings` (the root's gather-and-save).
class RootPopoverOwner : public VelocityPopOverDelegate,
                         public MIDISettingsPopOverDelegate,
                         public KeySettingsPopOverDelegate,
                         public ModWheelDelegate {
public:
    struct Hooks {
        std::function<std::shared_ptr<Conductor>()> conductor;
        std::function<std::shared_ptr<SynthKeyboard>()> keyboard;
        std::function<std::vector<std::shared_ptr<MIDIKnob>>()> midiKnobs;
        std::function<void()> saveAppSettings;
        // The one presets manager (`PresetsManager::shared()` unless a test gives its own).
        std::function<std::shared_ptr<PresetsManager>()> presetsManager;
    };
    explicit RootPopoverOwner(Hooks hooks) : hooks_(std::move(hooks)) {}

    void velocitySettingDidChange(KeyboardVelocitySetting setting) override;
    void velocityTaperDidChange(VelocityTaper taper) override;

    void midiChannelDidChange(int channel) override;
    void resetMIDILearn() override;
    void backgroundAudioDidChange(bool enabled) override;
    bool resetPresets() override;
    void bufferSizeDidChange() override;
    void midiInputDidChange(const MIDIInput& input) override;

    void keySettingsDidChange(int octaveRange, int labelMode, bool darkMode) override;

    void pitchBendUpperRangeDidChange(double value) override;
    void pitchBendLowerRangeDidChange(double value) override;
    void modWheelDestinationDidChange(ModwheelDestination destination) override;

private:
    std::shared_ptr<Conductor> conductor() const { return hooks_.conductor ? hooks_.conductor() : nullptr; }
    std::shared_ptr<SynthKeyboard> keyboard() const { return hooks_.keyboard ? hooks_.keyboard() : nullptr; }
    void save() const {
        if (hooks_.saveAppSettings) hooks_.saveAppSettings();
    }
    Hooks hooks_;
};
