/*
 * Drives the standalone program's root screen from load to exit. installStandalone puts the life
 * cycle in place before a root loads; viewDidLoad brings up the conductor and the engine, the
 * first viewWillAppear restores settings and preset, viewDidAppear stores them, and quitStandalone
 * saves and shuts down. The steps share the root's conductor, which may be null, and its isLoaded
 * flag.
 */
#include "tessaline/app/StandaloneLifeCycle.hpp"

#include <cstdio>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIScreen.hpp"
#include "tessaline/app/PadLayout.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LoggedStep.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/screens/Deliverable.hpp"

namespace {
bool isPad() { return UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::pad; }
}  // namespace

// Hands out a reference to a function-local static, so an assignment through it holds for the
// whole process until the old factory is put back.
std::function<std::shared_ptr<Conductor>()>& StandaloneLifeCycle::makeConductor() {
    static std::function<std::shared_ptr<Conductor>()> make = [] { return Conductor::create(); };
    return make;
}

void StandaloneLifeCycle::viewDidLoad(ParentController& root) {
    std::printf("deboog: %s\n", "Standalone VC didLoad");
    std::fflush(stdout);
    if (auto engine = BRManager::engine(); engine && engine->isRunning())
        loggedStep("Stopping the engine", [] { BRManager::stop(); });
    // Set before the factory runs, so a conductor built below already finds the device's rate.
    BRSettings::setSampleRate(BRManager::deviceSampleRate());
    if (!root.conductor) {
        root.conductor = makeConductor()();
        root.passConductorToPanes();
    }
    BRManager::setOutput(root.conductor ? root.conductor->instrument->finalDCBlock : nullptr);
    // With no conductor the output is null and no session, engine or listener is set up, but the
    // views below still are.
    if (const auto conductor = root.conductor) {
        conductor->setupAudioSession();
        loggedStep("Starting the engine", [] { BRManager::start(); });
        conductor->midi->addListener(std::dynamic_pointer_cast<BRMIDIListener>(root.shared_from_this()));
        conductor->midi->addListener(conductor);
        conductor->addAppStateObservers();
    }
    root.setUpViews();
    if (isPad()) layOutPadRoot(*root.view(), UIScreen::main().bounds().size);
}

bool StandaloneLifeCycle::applyStoredPreset(ParentController& root) {
    if (!root.presetsList) return false;
    const auto preset = root.presetsList->storedCurrentPreset(*root.appSettings);
    if (!preset || !root.conductor) return false;
    root.conductor->applyPresetValues(*preset);
    root.conductor->setCurrentPreset(*preset);
    return true;
}

void StandaloneLifeCycle::viewWillAppear(ParentController& root, bool) {
    // Settings and preset are restored once; a later appearance must not overwrite what the user
    // has changed since.
    if (root.isLoaded) return;
    root.loadOrCreateSettings();
    // Needs the settings loaded just above, because the preset is looked up from them.
    applyStoredPreset(root);
    root.collectMIDIKnobs();
    root.isLoaded = true;
    root.observeNotifications();
    root.chooseFirstRunBufferLength();
}

void StandaloneLifeCycle::viewDidAppear(ParentController& root, bool) {
    root.showIntroOnFirstRun();
    root.tellOfUnreadableBanks();
    root.storeAppSettings();
    if (UIDevice::current().userInterfaceIdiom() != UIUserInterfaceIdiom::phone) return;
    // As a press of the hide-keyboard button would, half a second later.
    auto held = std::static_pointer_cast<ParentController>(root.shared_from_this());
    // The captured pointer keeps the root alive until the block runs; a button that has gone by
    // then means no toggle.
    DispatchQueue::main().asyncAfter(0.5, [held] {
        if (held->hideKeyboardButton.lock()) held->toggleKeyboard();
    });
}

void StandaloneLifeCycle::viewWillTransition(ParentController& root, CGSize size) {
    if (isPad() && root.isViewLoaded()) layOutPadRoot(*root.view(), size);
}

void installStandalone() {
    setCurrentDeliverable(Deliverable::standalone);
    ParentController::setLifeCycle(std::make_shared<StandaloneLifeCycle>());
    ParentController::registerStoryboards();
}

void quitStandalone(const std::shared_ptr<UIViewController>& controller) {
    const auto root = std::dynamic_pointer_cast<ParentController>(controller);
    // isLoaded is set after the settings were read, so a root that never appeared does not write
    // over the stored ones.
    if (root && root->isLoaded) root->saveAppSettings();
    if (root && root->conductor) root->conductor->midi->closeAllInputs();
    // The old engine (and its device) goes with the shutdown.
    loggedStep("Stopping the engine", [] { BRManager::shutdown(); });
    MIDIServer::shared().setSystemBridgeEnabled(false);  // the system's ports closed
}
