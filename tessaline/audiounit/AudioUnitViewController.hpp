#pragma once
// The extension's factory and view controller: a host asks it for the audio unit and shows its
// view; the controller embeds the instrument's root screen in its container view and hands the
// unit's Conductor to that screen, on the main queue, whichever of the two comes second. The root
// screen is reached through a small interface and a loader the screens register, so the audio
// libraries build without the screens; a screen that is also a view controller is embedded.
// Decided here: the controller's scene is built in code: a view holding `containerView`, which
// fills it and follows its size. The embedded screen hears the controller's appearance (and
// passes it on to what it shows).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/uikit/AUViewController.hpp"

class Conductor;

// What the controller needs of the instrument's root screen.
class AudioUnitRootScreen {
public:
    virtual ~AudioUnitRootScreen() = default;
    virtual void passConductorToPanes() = 0;
    std::shared_ptr<Conductor> conductor;
};

enum class InterfaceIdiom { unspecified, phone, pad };

// The screens register how to make a scene of a storyboard and which idiom the device has.
struct RootScreenLoader {
    std::function<InterfaceIdiom()> idiom;
    std::function<std::shared_ptr<AudioUnitRootScreen>(const std::string& storyboard, const std::string& identifier)>
        instantiate;
};

// The interface file being read (the controller made from a storyboard).
struct InterfaceFileCoder {};

class AudioUnitViewController : public AUViewController, public AUAudioUnitFactory {
public:
    static void registerRootScreenLoader(RootScreenLoader loader);
    // The setting holding the application secret the crash client starts with
    // ($TESSALINE_CRASH_REPORT_SECRET; empty when unset).
    static std::string applicationSecret();
    static std::string rootScreenIdentifier(InterfaceIdiom idiom);

    explicit AudioUnitViewController(const InterfaceFileCoder& coder);
    AudioUnitViewController(std::optional<std::string> nibName, NSBundle* bundle);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Throws the unit's NSError, leaving `audioUnit` as it was.
    std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& componentDescription) override;
    // The cached root screen, else a new one; null when no screens are registered.
    std::shared_ptr<AudioUnitRootScreen> parentController();

    std::shared_ptr<AUAudioUnit> audioUnit;
    std::weak_ptr<UIView> containerView;

private:
    void handConductor(const std::shared_ptr<AUAudioUnit>& unit);
    std::shared_ptr<UIViewController> embedded() const;

    std::weak_ptr<AudioUnitRootScreen> parentControllerCache;
    std::shared_ptr<AudioUnitRootScreen> child_;  // held as the child once the view has loaded
};
