#pragma once
// The instrument screen's root controller, the same in both programs: one of four panes in the
// top area, the top bar (pane buttons, display label, preset arrows and dice, save, settings,
// MIDI learn and panic), the keyboard bar (octave stepper, hold, velocity, key settings, wheels,
// pitch and mod pads) and the on-screen keyboard playing both layers. It owns the settings record
// and reads and writes "settings.json". It never makes a conductor: its owner hands one over.
//
// Decided here:
// - The program entry chooses the life cycle (`setLifeCycle`): the default is the plug-in's; the
//   standalone program installs its own and reuses the shared steps below.
// - A conductor handed over after the settings were read receives the stored settings, and a
//   save without a conductor keeps the stored conductor fields (channel, omni, background audio,
//   taper, bend ranges, MIDI-learn assignments).
// - Values read from "settings.json" are checked: channel 0 … 15 (else omni), velocity 1 … 127,
//   octave count 1 … 8, label mode 0 … 2 (else 1), buffer raw value 5 … 12 (else 7). A file that
//   cannot be read is kept as "settings.json.damaged" (then "-2", "-3" …) and logged before the
//   defaults are written. The first run's buffer length is written into the record at once.
// - The preset-loaded work past the uid check runs on the main queue (a program change posts on
//   the MIDI thread); the root's own save posts "PresetLoaded" with the instrument's uid; a failed
//   save, rename or share shows an alert.
// - In a host the root has no MIDI client of its own: it also takes the unit's "MIDIController"
//   posts (object: its conductor) for the same learn step.
// - The presets manager holds a small forwarder as its delegate, which reaches this controller
//   weakly, so the process-wide manager does not keep a screen alive.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIListener.hpp"
#include "brindle/ui/BRBluetoothMIDIButton.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/uikit/NSLayoutConstraint.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/audio/BaseParameter.hpp"  // ChildView
#include "tessaline/audiounit/AudioUnitViewController.hpp"
#include "tessaline/controls/BRVerticalPad.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/MIDIKnob.hpp"
#include "tessaline/controls/Stepper.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"
#include "tessaline/presets/AppSetting.hpp"
#include "tessaline/screens/PresetSavePopOver.hpp"

class Conductor;
class MainController;
class MoreController;
class PresetsController;
class PresetsManager;
class RootPopoverOwner;
class ParentController;
class UIGestureRecognizer;
struct UIStoryboardScene;


std::optional<ChildView> childViewFromRaw(int raw);

// The steps a deliverable runs at the root's load and appearances. The base is the plug-in's.
class RootLifeCycle {
public:
    virtual ~RootLifeCycle() = default;
    virtual void viewDidLoad(ParentController& root);
    virtual void viewWillAppear(ParentController& root, bool animated);
    virtual void viewDidAppear(ParentController& root, bool animated);
    // The window takes a new size (the standalone program's window); nothing in a host.
    virtual void viewWillTransition(ParentController&, CGSize) {}
};

class ParentController : public UIViewController,
                         public AudioUnitRootScreen,
                         public BRKeyboardDelegate,
                         public BRMIDIListener,
                         public PresetPopOverDelegate {
public:
    explicit ParentController(const NSCoder& coder);
    ParentController(std::optional<std::string> nibName, const NSBundle* bundle);
    ~ParentController() override;

    // The scenes "ParentController" (pad) and "iPhoneParentController" (phone) of the storyboard
    // "Parent", built in code.
    static UIStoryboardScene scene(bool phone);
    // Registers "Parent", the pane storyboards and the plug-in's root loader; later calls do nothing.
    static void registerStoryboards();
    // The process-wide life cycle; none gives the plug-in's.
    static void setLifeCycle(std::shared_ptr<RootLifeCycle> lifeCycle);
    static std::shared_ptr<RootLifeCycle> lifeCycle();

    // Outlets.
    std::weak_ptr<UIView> topContainerView;
    std::weak_ptr<TopNavButton> mainButton, moreButton, aboutButton;
    std::weak_ptr<BRVerticalPad> pitchPad, modWheelPad;
    std::weak_ptr<SynthUIButton> settingsButton, configureKeyboardButton, velocityButton, wheelsButton;
    std::weak_ptr<PresetUIButton> midiPanicButton;
    std::weak_ptr<NavButton> midiLearnButton;
    std::weak_ptr<SynthUIButton> holdToggle;
    std::weak_ptr<Stepper> octaveStepper;
    std::weak_ptr<SynthKeyboard> keyboardView;
    std::weak_ptr<UILabel> displayLabel;
    std::weak_ptr<UIView> headsUpView;
    std::weak_ptr<BRBluetoothMIDIButton> bluetoothButton;
    std::weak_ptr<PresetUIButton> saveButton;
    std::weak_ptr<KeyboardContainer> keyboardContainerView;
    std::weak_ptr<NSLayoutConstraint> keyboardTopConstraint;
    std::weak_ptr<UIButton> hideKeyboardButton;
    std::weak_ptr<UIButton> leftButton, rightButton, diceButton;

    std::vector<std::shared_ptr<TopNavButton>> topNavButtons;
    ChildView topChildView = ChildView::mainView;
    std::optional<ChildView> prevTopChildView;
    std::vector<std::shared_ptr<MIDIKnob>> midiKnobs;
    // `conductor` comes from AudioUnitRootScreen; it is the main thread's. The MIDI thread reads
    // the one last handed to the panes from here.
    std::atomic<std::shared_ptr<Conductor>> midiConductor;
    std::shared_ptr<AppSetting> appSettings = std::make_shared<AppSetting>();
    bool isLoaded = false;
    bool isPresetsPanelVisible = false;
    std::shared_ptr<PresetsManager> presetsList;
    std::weak_ptr<MainController> mainControllerCache;
    std::weak_ptr<MoreController> moreControllerCache;
    std::weak_ptr<PresetsController> presetsControllerCache;
    std::weak_ptr<UIViewController> aboutControllerCache;

    // Panes, made from their storyboards on first use.
    std::shared_ptr<MainController> mainController();
    std::shared_ptr<MoreController> moreController();
    std::shared_ptr<PresetsController> presetsController();
    std::shared_ptr<UIViewController> aboutController();
    // Storyboard and identifier of a pane on this device.
    static std::pair<std::string, std::string> paneScene(ChildView pane);

    void passConductorToPanes() override;
    void switchToChildView(ChildView view);
    void displayMessage(const std::string& text);
    // The current preset's name in the display, as a preset change shows it.
    void showCurrentPreset();

    // Life cycle: each goes to the installed `lifeCycle()`.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The shown pane appears and disappears with the root, and when panes are switched.
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransition(CGSize size) override;
    bool prefersStatusBarHidden() const override { return true; }
    bool prefersHomeIndicatorAutoHidden() const override { return true; }
    int preferredScreenEdgesDeferringSystemGestures() const override { return 15; }

    // The steps both deliverables share, for a life cycle to call.
    // The view set-up of the load, from the keyboard delegate to the presets manager's delegate
    // (without the plug-in's hiding of the keyboard bar).
    void setUpViews();
    // Reads the settings file (or writes the defaults) and counts the launch.
    void loadOrCreateSettings();
    // Every MIDI-learn knob of the main pane, then of the more pane.
    void collectMIDIKnobs();
    // On the first run: the buffer length for this device, the session asked for it, the record
    // updated at once.
    void chooseFirstRunBufferLength();
    // On the first run: the "SegueToIntro" segue and `firstRun` cleared.
    void showIntroOnFirstRun();
    // Once a root: an alert naming each bank file that could not be read and where it was left,
    // over whatever is shown.
    void tellOfUnreadableBanks();

    // Actions.
    void displayLabelTapped();
    void AppNameTapped();
    void showKeyboardTapped();
    void toggleKeyboard();
    void animateKeyboardTop(CGFloat top);
    void setKeyboardTop(CGFloat top);
    // The root's side of the pop-ups (channel, key settings, background audio, buffer size, MIDI
    // learn reset, bend ranges, velocity), made on first use and kept while the root lives.
    std::shared_ptr<RootPopoverOwner> popovers();

    // Notes, echoes, notifications.
    void noteOn(std::uint8_t note, std::uint8_t velocity, int offset) override;
    void noteOff(std::uint8_t note, int offset) override;
    void observeNotifications();
    // The user info when the notice is this instrument's, else none.
    std::optional<NSUserInfo> ownUserInfo(const NSNotification& notification) const;
    void receivedNotif(const NSNotification& notification);
    void receivedNoteOn(const NSNotification& notification);
    void receivedNoteOff(const NSNotification& notification);
    void receivedModwheel(const NSNotification& notification);
    void receivedPitchbend(const NSNotification& notification);
    void presetLoadedNotification(const NSNotification& notification);
    void MIDIKnobTouched(const NSNotification& notification);
    // A host's controller message ("MIDIController", object: the conductor).
    void receivedHostController(const NSNotification& notification);
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void restoreArrowImages();

    // Preset buttons and saving.
    void leftPresetPressed();
    void rightPresetPressed();
    void randomPressed();
    void spinDiceButton();
    void didFinishEditing(const std::string& name, bool isEditingPreset) override;

    // Callbacks.
    void setupCallbacks();
    // Note-offs for every note of both layers, straight to the samplers' units.
    void layerNoteOffSweep();

    // Settings.
    void setDefaultsFromAppSettings();
    void saveAppSettings();
    void storeAppSettings();
    void loadSettingsFromDevice();
    // The device's marketing name, which the first run's buffer length looks at; tests replace it.
    static std::function<std::string()>& deviceModelName();

    void prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender) override;
    // The alert the root shows for a failure.
    void showAlert(const std::string& title, const std::string& message);

private:
    // The main pane's button selected, the other top buttons not.
    void selectMainButton();
    void setUpFields();
    // The conductor's share of the record: channel, omni, background audio, taper, learnt
    // controllers, bend ranges.
    void applySettingsToConductor();
    void gatherSettingsFromConductor();
    void setPreferredBufferDuration(bool logFailure);
    void midiLearn(std::uint8_t controller, std::uint8_t channel);
    std::shared_ptr<ParentController> self() {
        return std::static_pointer_cast<ParentController>(UIViewController::shared_from_this());
    }
    std::weak_ptr<ParentController> weakSelf() { return self(); }

    std::vector<NSNotificationToken> observers_;
    std::weak_ptr<UIViewController> shownPane_;
    bool appeared_ = false;
    bool toldOfUnreadableBanks_ = false;
    std::shared_ptr<UIGestureRecognizer> labelTap_;
    std::shared_ptr<RootPopoverOwner> popovers_;
};
