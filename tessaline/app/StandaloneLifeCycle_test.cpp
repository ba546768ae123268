// The standalone program's root screen, headless: the idiom and the device model are set by the
// test, the audio device counts its starts and stops, the application's foreground is moved as
// the window layer moves it.
#include "tessaline/app/StandaloneLifeCycle.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/testing/UIFitCheck.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIApplicationMain.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/app/AppDelegate.hpp"
#include "tessaline/app/PadLayout.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/Deliverable.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/PopUpMIDIController.hpp"
#include "tessaline/screens/PopUpMODController.hpp"
#include "tessaline/screens/PopUpStyle.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/testing/ControlTesting.hpp"
#include "tessaline/testing/CountingDevice.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// Runs the standalone root over a container of its own, with a device that counts its starts. The
// conductor and the presets manager belong to the fixture, so a test can prepare them before
// launch() and look at them afterwards. The life cycle, the conductor factory, the device model
// and the deliverable are process-wide, which is why SetUp and TearDown change them in pairs.
class StandaloneTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        // The container comes before the manager and before any launch, so settings and banks are
        // looked for in the test's own directory.
        container = std::make_unique<ContainerFixture>();
        writeFactoryBanks(*assets);
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        installStandalone();
        // Both hooks are copied before anything replaces them, so TearDown can put them back.
        savedModel = ParentController::deviceModelName();
        savedMake = StandaloneLifeCycle::makeConductor();
        makeConductor();
        // The lambda reads the member when it is called, not now. A test that calls
        // makeConductor() again therefore gets the new conductor at its next launch.
        StandaloneLifeCycle::makeConductor() = [this] { return conductor; };
        manager = std::make_shared<PresetsManager>();
        // Every test begins in the foreground, whatever the one before it left behind.
        UIApplicationSetActive(true);
    }
    void TearDown() override {
        // The hook goes first, so resetting the idle timer on the next line is not reported to a
        // test's recorder.
        UIApplication::shared().setIdleTimerHook(nullptr);
        UIApplication::shared().setIdleTimerDisabled(false);
        ParentController::deviceModelName() = savedModel;
        // The factory installed by SetUp captures this fixture and would dangle if it stayed in
        // place after the test.
        StandaloneLifeCycle::makeConductor() = savedMake;
        ParentController::setLifeCycle(nullptr);
        setCurrentDeliverable(Deliverable::extension);
        // The root is released before the window driver that shows it and before the base fixture
        // is torn down. The container goes last, so it outlives everything that may still store
        // into it.
        root.reset();
        driver.reset();
        manager.reset();
        InstrumentTest::TearDown();
        container.reset();
    }
    // The root as the program's delegate makes it, on a device of `idiom` and `model`, shown.
    void launch(UIUserInterfaceIdiom idiom, const std::string& model, CGSize screen = {1024, 768}) {
        // A test may launch more than once, so the former root and window go first. Idiom and
        // model are set before the new root is made, because the load and the first appearance
        // decide the layout and the buffer length by them.
        root.reset();
        driver.reset();
        driver = std::make_unique<UITestDriver>(screen);
        UIDevice::current().setUserInterfaceIdiom(idiom);
        ParentController::deviceModelName() = [model] { return model; };
        root = std::static_pointer_cast<ParentController>(AppDelegate::rootController(*UIStoryboard::named("Parent")));
        // Handed over before the root is shown: the first appearance looks for the stored preset
        // in this list, and without one applyStoredPreset returns false.
        root->presetsList = manager;
        driver->show(root);
        driver->pump();
    }
    // Parses the file again at each call, so the checks see what was written and not what the root
    // holds in memory.
    nlohmann::json stored() const { return nlohmann::json::parse(container->read("settings.json")); }
    bool running() const { return BRManager::engine()->isRunning(); }
    // The selected state of the hide-keyboard button stands for the toggle. Tests compare it with
    // an earlier reading instead of assuming where it starts.
    bool keyboardToggled() const { return root->hideKeyboardButton.lock()->isSelected(); }
    bool introShown() const {
        const auto shown = root->presentedViewController();
        return shown && shown->sceneIdentifier() == "IntroController";
    }

    CountingDeviceFactory devices;
    // Initialised from devices, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    const std::shared_ptr<DeviceCounts> counts = devices.counts;
    std::unique_ptr<ContainerFixture> container;
    std::shared_ptr<PresetsManager> manager;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<ParentController> root;
    std::function<std::string()> savedModel;
    std::function<std::shared_ptr<Conductor>()> savedMake;
};
}  // namespace

// One device and the buffer length its first run should pick. raw is a power of two: 9 means 512
// samples, 10 means 1024. what becomes part of the test's name, where gtest accepts unique,
// alphanumeric names.
struct FirstRunCase {
    const char* what;
    UIUserInterfaceIdiom idiom;
    const char* model;
    int raw;
};
class StandaloneFirstRun : public StandaloneTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(StandaloneFirstRun, PicksTheBufferByDeviceShowsTheIntroAndStoresTheChoice) {
    const FirstRunCase& c = GetParam();
    // Raw 7 is not the expected answer of any case, so a launch that left the buffer alone would
    // fail.
    BRSettings::setBufferLength(BRSettings::BufferLength::samples128);
    launch(c.idiom, c.model);
    EXPECT_TRUE(running());
    EXPECT_EQ(counts->starts, 1);
    EXPECT_EQ(BRSettings::bufferLength().rawValue(), c.raw);
    // The session must be asked for the same length in seconds. At 44,100 Hz, for example, raw 9
    // is 512 / 44,100, about 11.6 ms.
    EXPECT_DOUBLE_EQ(AVAudioSession::sharedInstance()->preferredIOBufferDuration(),
                     double(1 << c.raw) / BRSettings::sampleRate());
    EXPECT_TRUE(introShown());
    EXPECT_FALSE(root->appSettings->firstRun);
    EXPECT_EQ(stored()["firstRun"], false);
    EXPECT_EQ(stored()["bufferLengthRawValue"], c.raw);
    EXPECT_EQ(stored()["launches"], 1);
    // Only a phone toggles its keyboard, once, half a second after appearing.
    const bool before = keyboardToggled();
    // 0.4 s is still short of the half-second delay, and 0.4 + 0.2 = 0.6 s is past it. The two
    // further seconds would reveal a second toggle, which would bring the first value back.
    driver->advance(0.4);
    EXPECT_EQ(keyboardToggled(), before);
    driver->advance(0.2);
    EXPECT_EQ(keyboardToggled(), c.idiom == UIUserInterfaceIdiom::phone ? !before : before);
    driver->advance(2);
    EXPECT_EQ(keyboardToggled(), c.idiom == UIUserInterfaceIdiom::phone ? !before : before);
}

// Among the pads the model decides: the iPad 4 gets the phone's 1024 samples, the newer one 512.
// The desktop has the pad idiom and a model name that is no iPad's, and gets 512 as well.
INSTANTIATE_TEST_SUITE_P(Devices, StandaloneFirstRun,
                         ::testing::Values(FirstRunCase{"phone", UIUserInterfaceIdiom::phone, "iPhone X", 10},
                                           FirstRunCase{"iPad4", UIUserInterfaceIdiom::pad, "iPad 4", 10},
                                           FirstRunCase{"otherPad", UIUserInterfaceIdiom::pad, "iPad Air 2", 9},
                                           FirstRunCase{"desktop", UIUserInterfaceIdiom::pad, "x86_64", 9}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(StandaloneTest, ALaterLaunchKeepsTheBufferAppliesThePresetByPositionAndCountsTheLaunch) {
    // Position 5 in two banks: the one numbered first wins, whatever the stored bank index says.
    auto bank = [](const std::string& name, std::uint8_t number) {
        // Six presets, given the positions 0 to 5, so position 5 is the last one in either bank.
        PresetBank b = fixtureBank(name, number, UUID().uuidString(), 6);
        for (std::size_t i = 0; i < b.presets.size(); ++i) b.presets[i].position = std::int64_t(i);
        return b;
    };
    // Listed with the higher number first. Taking the first bank of the list, or following the
    // stored bank index 0, would give the preset from "Late" and fail below.
    manager->banksLoaded = {bank("Late", 7), bank("Early", 3)};
    // No preset uid is set here, which is what makes the lookup fall back on the position.
    AppSetting settings;
    settings.firstRun = false;
    settings.launches = 3;
    settings.currentPresetIndex = 5;
    settings.currentBankIndex = 0;
    settings.bufferLengthRawValue = 8;
    ASSERT_TRUE(SettingsStore::save(settings));
    // Three different lengths tell the outcomes apart: 7 if nothing is applied, 9 if the first-run
    // choice is made, 8 if the stored value is used.
    BRSettings::setBufferLength(BRSettings::BufferLength::samples128);
    launch(UIUserInterfaceIdiom::pad, "iPad Air 2");
    EXPECT_EQ(BRSettings::bufferLength().rawValue(), 8);  // the stored one, not the first run's 9
    EXPECT_FALSE(introShown());
    ASSERT_TRUE(conductor->currentPreset());
    EXPECT_EQ(conductor->currentPreset()->name, "Early 5");
    EXPECT_EQ(stored()["launches"], 4);

    // No preset at the stored position: the conductor keeps what it has.
    manager->banksLoaded = {bank("Other", 1)};
    // Changed in memory and applied by a direct call, because viewWillAppear restores a preset on
    // the first appearance only. The bank's positions end at 5, so 9 finds nothing.
    root->appSettings->currentPresetIndex = 9;
    EXPECT_FALSE(StandaloneLifeCycle::applyStoredPreset(*root));
    EXPECT_EQ(conductor->currentPreset()->name, "Early 5");
}

TEST_F(StandaloneTest, ThePadLayoutIsScaledToTheWindowAndFollowsItsResizes) {
    launch(UIUserInterfaceIdiom::pad, "x86_64");
    // Reads the transform anew at each call; a is the horizontal scale and d the vertical one.
    auto scaleOf = [&] { return root->view()->transform(); };
    EXPECT_NEAR(scaleOf().a, 1, 1e-9);
    EXPECT_NEAR(scaleOf().d, 1, 1e-9);
    // Resizing the window has to reach viewWillTransition, which lays the root out again for the
    // new size.
    driver->window()->setFrame({0, 0, 1366, 1024});
    EXPECT_NEAR(scaleOf().a, 1024.0 * 4 / 3 / 1024, 1e-9);
    EXPECT_NEAR(scaleOf().d, 1024.0 / 768, 1e-9);
    EXPECT_EQ(root->view()->bounds().size, kPadLayoutSize);
    // Half of 1366 and half of 1024. The scaled layout is about 1365.33 wide, so a third of a
    // point stays free on either side.
    EXPECT_NEAR(root->view()->frame().midX(), 683, 1e-9);
    EXPECT_NEAR(root->view()->frame().midY(), 512, 1e-9);
    driver->window()->setFrame({0, 0, 1024, 768});
    EXPECT_NEAR(scaleOf().a, 1, 1e-9);
    // Back at the layout's own size the frame is exact again, which shows that each resize starts
    // from the layout and does not multiply the scale before it.
    EXPECT_EQ(root->view()->frame(), (CGRect{0, 0, 1024, 768}));

    // A phone keeps its own layout.
    launch(UIUserInterfaceIdiom::phone, "iPhone X", {736, 414});
    EXPECT_TRUE(root->view()->transform().isIdentity());
}

TEST_F(StandaloneTest, AControllerOnAnotherChannelWithOmniOffQueuesNothing) {
    launch(UIUserInterfaceIdiom::pad, "x86_64");
    // Lets work left over from the launch run out, as it would otherwise be counted by
    // runUntilIdle below.
    driver->advance(1);
    conductor->omniMode = false;
    conductor->midiChannelIn = 0;
    // Sent from another thread, as a MIDI callback would be. After the join the message has either
    // been queued for the main loop or been dropped, so the count is certain. Channel 3 does not
    // match the conductor's channel 0 and must be dropped before it queues anything.
    std::thread([&] { root->receivedMIDIController(7, 100, 3, std::nullopt, 0); }).join();
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 0u);
    // The same message on the matching channel queues exactly one block, which proves that the
    // zero above came from the channel test.
    std::thread([&] { root->receivedMIDIController(7, 100, 0, std::nullopt, 0); }).join();
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 1u);
}

TEST_F(StandaloneTest, TheWindowLeavingAndRegainingTheForegroundSleepsAndWakes) {
    launch(UIUserInterfaceIdiom::pad, "x86_64");
    const auto session = AVAudioSession::sharedInstance();
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayback);
    EXPECT_TRUE(BRSettings::playbackWhileMuted());
    // Forgets the start made by the launch, so the counts below belong to the wake-ups alone.
    counts->starts = 0;

    // Background audio off: asleep in the background, awake again in the foreground.
    UIApplicationSetActive(false);
    EXPECT_FALSE(running());
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(conductor->isSleeping);
    UIApplicationSetActive(true);
    EXPECT_TRUE(running());
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayback);
    EXPECT_TRUE(session->isActive());
    EXPECT_FALSE(conductor->isSleeping);
    // One wake-up is one start of the device; a second would mean that two observers both
    // restarted it.
    EXPECT_EQ(counts->starts, 1);

    // An activation without a sleep does nothing.
    UIApplicationSetActive(true);
    // Posts the notification directly as well, so the observer is sure to run while the conductor
    // is awake.
    NSNotificationCenter::defaultCenter().post(UIApplicationDidBecomeActiveNotification, &UIApplication::shared());
    EXPECT_EQ(counts->starts, 1);

    // Background audio on: nothing either way.
    conductor->backgroundAudioEnabled = true;
    UIApplicationSetActive(false);
    EXPECT_TRUE(running());
    EXPECT_FALSE(conductor->isSleeping);
    UIApplicationSetActive(true);
    EXPECT_EQ(counts->starts, 1);
    conductor->backgroundAudioEnabled = false;

    // A start that fails keeps the program asleep, and the next activation tries again.
    UIApplicationSetActive(false);
    // The device now turns starts down, so the wake-up fails after the program is already back in
    // front.
    counts->refuse = true;
    UIApplicationSetActive(true);
    EXPECT_FALSE(running());
    EXPECT_TRUE(conductor->isSleeping);
    counts->refuse = false;
    // The application is still in the foreground, so it has to leave and return for a new
    // activation. The conductor is asleep all the while, and the return must be taken as another
    // try.
    UIApplicationSetActive(false);
    UIApplicationSetActive(true);
    EXPECT_TRUE(running());
    EXPECT_FALSE(conductor->isSleeping);
}

TEST_F(StandaloneTest, RouteChangesRestartOnDevicesComingAndGoingAndAlwaysPost) {
    launch(UIUserInterfaceIdiom::pad, "x86_64");
    PostedNotices notices;
    const auto session = AVAudioSession::sharedInstance();
    // Each row pairs a reason with the fewest starts it must cause. A device coming or going needs
    // a restart, a mere change of category does not.
    for (const auto& [reason, restarts] : std::vector<std::pair<AVAudioSessionRouteChangeReason, int>>{
             {AVAudioSessionRouteChangeReason::newDeviceAvailable, 1},
             {AVAudioSessionRouteChangeReason::oldDeviceUnavailable, 1},
             {AVAudioSessionRouteChangeReason::categoryChange, 0}}) {
        SCOPED_TRACE(int(reason));
        notices.clear();
        counts->starts = 0;
        session->postRouteChange(reason);
        // Runs what the route change queued on the main loop before anything is counted.
        RunLoop::main().runUntilIdle();
        // The engine holder's own observer may restart as well; the conductor adds one.
        EXPECT_GE(counts->starts, restarts);
        // A lower bound of zero would pass with any count, so this row is checked exactly.
        if (restarts == 0) {
            EXPECT_EQ(counts->starts, 0);
        }
        EXPECT_TRUE(running());
        const auto posted = notices.named("AudioRouteChange");
        // One notice for each change, restart or not, and sent by the conductor itself. The
        // assertion also guards the index on the next line.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].object, conductor.get());
    }
}

TEST_F(StandaloneTest, DontSleepModeHoldsBackgroundAudioOnWithoutStoringIt) {
    launch(UIUserInterfaceIdiom::pad, "x86_64");
    // With the conductor's own setting off, the idle timer is the one thing left that can keep the
    // engine running in the background.
    conductor->backgroundAudioEnabled = false;
    UIApplication::shared().setIdleTimerDisabled(true);  // the mode's only state
    UIApplicationSetActive(false);
    EXPECT_TRUE(running());
    EXPECT_FALSE(conductor->isSleeping);
    UIApplicationSetActive(true);
    // Saved while the mode is still on, the moment at which a held value could slip into the file.
    root->saveAppSettings();
    EXPECT_EQ(stored()["backgroundAudioOn"], false);

    // Off again: the setting it had is back, so the program sleeps in the background.
    UIApplication::shared().setIdleTimerDisabled(false);
    EXPECT_FALSE(conductor->backgroundAudioEnabled);
    // The same step as before, now with the mode off, must put the engine to sleep.
    UIApplicationSetActive(false);
    EXPECT_FALSE(running());
    UIApplicationSetActive(true);
    EXPECT_TRUE(running());
}

namespace {
// What the desktop's screen saver was last told.
std::optional<bool> screenSaverInhibited;
// A plain function to be given as the idle timer's hook. It keeps the latest value, and an empty
// optional means that it has not been called since the last reset.
void recordScreenSaver(bool disabled) { screenSaverInhibited = disabled; }
}  // namespace

TEST_F(StandaloneTest, DontSleepModeThroughTheSettingsPopUpHidesHoldsAndGivesBackTheBackgroundSetting) {
    // Run with the setting off and on, because a mode that simply switched background audio off
    // when it ends would pass the first round.
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background audio on before" : "background audio off before");
        AppSetting settings;
        settings.firstRun = false;
        settings.backgroundAudioOn = background;
        ASSERT_TRUE(SettingsStore::save(settings));
        launch(UIUserInterfaceIdiom::pad, "x86_64");
        ASSERT_EQ(conductor->backgroundAudioEnabled.load(), background);
        // Set after the launch, so the pop-up has to show the length in force when it opens and
        // not the one just restored.
        BRSettings::setBufferLength(BRSettings::BufferLength::fromRaw(9).value());
        screenSaverInhibited.reset();
        // Installing the hook reports the present state at once, hence the false expected before
        // anything is tapped.
        UIApplication::shared().setIdleTimerHook(recordScreenSaver);
        EXPECT_EQ(screenSaverInhibited, false);

        // Goes through the button as a user does. The result is null if anything other than the
        // settings pop-up is on screen, which the callers assert.
        auto openPopUp = [&] {
            driver->tap(root->settingsButton.lock());
            driver->pump();
            return std::dynamic_pointer_cast<PopUpMIDIController>(root->presentedViewController());
        };
        // Reads the alert on screen and closes it with its first action, or returns an empty
        // string when there is none. A second call therefore tells whether another alert was
        // waiting behind the first.
        auto alertText = [&]() -> std::string {
            const auto a = std::dynamic_pointer_cast<UIAlertController>(driver->presented());
            if (!a) return "";
            const std::string text = a->title() + " | " + a->message();
            a->triggerAction(a->actions().front()->title());
            driver->pump();
            return text;
        };
        // Both controls must be at alpha 0; one left half faded counts neither as hidden nor as
        // shown.
        auto hidden = [](const PopUpMIDIController& p) {
            return p.backgroundAudioToggle.lock()->alpha() == 0 && p.energyLabel.lock()->alpha() == 0;
        };
        auto shown = [](const PopUpMIDIController& p) {
            return p.backgroundAudioToggle.lock()->alpha() == 1 && p.energyLabel.lock()->alpha() == 1;
        };
        // Samples the engine while in the background, then returns to the foreground, where it has
        // to run in either case. The application is left active for the next step.
        auto minimisedStillPlays = [&] {
            UIApplicationSetActive(false);
            const bool playing = running() && !conductor->isSleeping;
            UIApplicationSetActive(true);
            EXPECT_TRUE(running());
            return playing;
        };

        auto popUp = openPopUp();
        ASSERT_TRUE(popUp);
        EXPECT_EQ(popUp->bufferSizeSegmentedControl.lock()->selectedSegmentIndex(), 4) << "raw 9";
        EXPECT_FALSE(popUp->sleepToggle.lock()->isOn);
        EXPECT_EQ(popUp->backgroundAudioToggle.lock()->isOn, background);
        EXPECT_TRUE(shown(*popUp));

        // On: one alert, the background controls hidden and out of reach, the screen kept awake.
        driver->tap(popUp->sleepToggle.lock());
        EXPECT_EQ(alertText(),
                  "Don't Sleep Mode | This mode is great for playing live. Background audio will also stay on. "
                  "Note: It will use more power and could drain your battery faster");
        EXPECT_EQ(alertText(), "") << "a second alert";
        EXPECT_TRUE(UIApplication::shared().isIdleTimerDisabled());
        EXPECT_EQ(screenSaverInhibited, true);
        EXPECT_TRUE(hidden(*popUp));
        // Tapped where it stood before it was hidden: no alert may come and the setting must not
        // move.
        driver->tap(popUp->backgroundAudioToggle.lock());
        EXPECT_EQ(alertText(), "");
        EXPECT_EQ(conductor->backgroundAudioEnabled.load(), background) << "the hidden switch took a tap";
        EXPECT_TRUE(minimisedStillPlays());
        root->saveAppSettings();
        EXPECT_EQ(stored()["backgroundAudioOn"], background) << "the held background audio was stored";

        // Reopened, the pop-up shows the mode from the idle timer.
        root->dismiss(false);
        driver->pump();
        popUp = openPopUp();
        ASSERT_TRUE(popUp);
        EXPECT_TRUE(popUp->sleepToggle.lock()->isOn);
        EXPECT_TRUE(hidden(*popUp));
        EXPECT_EQ(popUp->bufferSizeSegmentedControl.lock()->selectedSegmentIndex(), 4);

        // Off: no alert, the controls back, and the setting from before decides the sleep again.
        driver->tap(popUp->sleepToggle.lock());
        EXPECT_EQ(alertText(), "");
        EXPECT_FALSE(UIApplication::shared().isIdleTimerDisabled());
        EXPECT_EQ(screenSaverInhibited, false);
        EXPECT_TRUE(shown(*popUp));
        EXPECT_EQ(popUp->backgroundAudioToggle.lock()->isOn, background);
        EXPECT_EQ(conductor->backgroundAudioEnabled.load(), background);
        // With the mode off, the engine plays on in the background exactly when the setting was on
        // before.
        EXPECT_EQ(minimisedStillPlays(), background);
        root->dismiss(false);
        driver->pump();
    }
}

// A new preset saved in one start is the current preset of the next, whether the plug-in's screen
// or the standalone saved it: the same uid, name and values, at its own place in its bank.
TEST_F(StandaloneTest, WhatIsSavedComesBackAfterARestartAndAcrossBothPrograms) {
    // Looks the conductor up at each call, because every restart replaces it.
    const auto cutoff = [this] { return conductor->control(BaseParameter::filterCutoff).param->value(); };
    // A fresh start of one program over the same container: a new manager, conductor and root.
    const auto restart = [this](bool standalone) {
        // Root and window are dropped before the new manager is made, so nothing is carried over
        // in memory. What the next start knows, it has read from the container.
        root.reset();
        driver.reset();
        manager = std::make_shared<PresetsManager>();
        makeConductor();
        if (standalone) {
            // Needed at each standalone start, as a plug-in start in between removes the life
            // cycle.
            installStandalone();
            launch(UIUserInterfaceIdiom::pad, "iPad Air 2");
            return;
        }
        // The plug-in's root: its host hands the conductor over before the view loads.
        ParentController::setLifeCycle(nullptr);
        setCurrentDeliverable(Deliverable::extension);
        driver = std::make_unique<UITestDriver>(CGSize{1024, 768});
        root = std::static_pointer_cast<ParentController>(
            UIStoryboard::named("Parent")->instantiateViewController("ParentController"));
        root->presetsList = manager;
        root->conductor = conductor;
        // No standalone life cycle is installed to do this, so the panes get the conductor here,
        // before the view is shown.
        root->passConductorToPanes();
        driver->show(root);
        driver->pump();
    };
    // Saves the instrument's sound under a new name into a bank; the preset as stored.
    const auto saveNew = [this](const std::string& bankName, const std::string& name, float value) {
        // The parameter is set first, since it is the sound of that moment that is saved. The bank
        // is then selected, and the name given as the editor would give it.
        conductor->control(BaseParameter::filterCutoff).param->setValue(value);
        root->presetsController()->selectCollection(manager->bank(bankName));
        root->didFinishEditing(name, false);
        driver->pump();
        const PresetBank bank = manager->bank(bankName);
        // EXPECT and not ASSERT: gtest's fatal checks need a function returning void, and this one
        // returns the preset. The new preset must be the last of its bank, with position size - 1.
        EXPECT_EQ(bank.presets.back().name, name);
        EXPECT_EQ(bank.presets.back().position, std::int64_t(bank.presets.size() - 1));  // its place, not 0
        return bank.presets.back();
    };
    const auto expectCurrent = [&](const InstrumentPreset& saved, float value) {
        const auto current = conductor->currentPreset();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->uid, saved.uid);
        EXPECT_EQ(current->name, saved.name);
        // Uid and name show that the right preset was chosen; the values, and the cutoff read from
        // the conductor, show that it was applied too.
        EXPECT_EQ(current->json()["parameterValues"], saved.json()["parameterValues"]);
        EXPECT_FLOAT_EQ(cutoff(), value);
    };

    // Two new presets at the same place of two banks: only the one saved last comes back.
    restart(true);
    // Each saved sound has its own cutoff, 0.5, 0.25 or 0.75, so a mix-up shows in the value as
    // well as in the uid.
    saveNew("Beta", "Other Sound", 0.5f);
    const InstrumentPreset mine = saveNew("Alpha", "My Sound", 0.25f);
    EXPECT_EQ(stored()["currentPresetUID"], mine.uid);
    restart(true);
    expectCurrent(mine, 0.25f);

    // Saved by the plug-in's screen, chosen again by the next standalone start.
    restart(false);
    // Saved while the extension's root is on screen, so the uid has to reach the settings without
    // any step of the standalone's life cycle.
    const InstrumentPreset theirs = saveNew("Gamma", "Plug Sound", 0.75f);
    restart(true);
    expectCurrent(theirs, 0.75f);
    // And the standalone's own preset is still there for the plug-in, as saved.
    restart(false);
    // Looks for the preset by uid in whichever bank holds it, and asserts that there is one before
    // the loop goes through it.
    ASSERT_TRUE(manager->bankHolding(mine.uid));
    for (const auto& p : manager->bankHolding(mine.uid)->presets)
        if (p.uid == mine.uid) EXPECT_EQ(p.json()["parameterValues"], mine.json()["parameterValues"]);
}

TEST_F(StandaloneTest, AHandEditedSettingsFileIsKeptInsideTheControlsRanges) {
    // Each number of the file outside what its control offers, as a hand edit leaves it.
    auto file = AppSetting().json();
    // Not a first run: otherwise the introduction would be on screen and the buffer would be
    // chosen by device instead of read from the file.
    file["firstRun"] = false;
    file["pitchBendUpperSemitones"] = 1e9;
    file["pitchBendLowerSemitones"] = -3;
    file["velocityTaper"] = -1;
    file["octaveRange"] = 50;
    file["midiChannel"] = 300;
    file["omniMode"] = false;
    file["velocity"] = 1000;
    file["labelMode"] = 7;
    file["velocitySetting"] = -2;
    file["bufferLengthRawValue"] = 40;
    file["launches"] = -5;
    file["currentPresetIndex"] = -1;
    // One controller number within MIDI's 0 to 127 and one beyond it, in the same list.
    file["midiCCs"] = {{{"identifier", "tessalinevolumeControl"}, {"ccs", {7, 200}}}};
    container->write("settings.json", file.dump());
    launch(UIUserInterfaceIdiom::pad, "iPad Air 2");

    // Values past an end stop at that end: 1e9 semitones become 12, -3 become 0 and a taper of -1
    // becomes 0.4.
    EXPECT_EQ(conductor->pitchBendUpperSemitones.load(), 12.0f);
    EXPECT_EQ(conductor->pitchBendLowerSemitones.load(), 0.0f);
    EXPECT_EQ(conductor->velocityTaper.load(), 0.4);
    // The file says omni off on channel 300. That channel cannot exist, so omni is turned on and
    // the channel goes to 0, which keeps the instrument playable.
    EXPECT_TRUE(conductor->omniMode.load());
    EXPECT_EQ(conductor->midiChannelIn.load(), 0);
    const auto keyboard = root->keyboardView.lock();
    EXPECT_EQ(keyboard->octaveCount, 8);
    EXPECT_EQ(keyboard->labelMode, 1);
    EXPECT_EQ(keyboard->currentVelocity, 127);
    // Raw 40 is not taken to the long end of the range but to 7, which is 128 samples.
    EXPECT_EQ(BRSettings::bufferLength().rawValue(), 7);

    // The WHEELS pop-up shows the ranges whole, and a full bend up is an octave, not silence.
    root->performSegue("SegueToMod", root);
    driver->pump();
    const auto wheels = std::dynamic_pointer_cast<PopUpMODController>(root->presentedViewController());
    ASSERT_TRUE(wheels);
    EXPECT_EQ(wheels->bendUpperRangeStepper.lock()->value(), 12);
    EXPECT_EQ(wheels->bendLowerRangeStepper.lock()->value(), 0);
    // Each problem found becomes a failure of its own, and the test goes on to the screenshot.
    for (const auto& p : fitProblems(*driver->window())) ADD_FAILURE() << p;
    std::filesystem::create_directories(std::string(BRINDLE_BINARY_DIR) + "/screens");
    driver->screenshot(std::string(BRINDLE_BINARY_DIR) + "/screens/settings-clamped-wheels.png");

    // What is written back is what the controls show.
    root->saveAppSettings();
    const auto back = stored();
    EXPECT_EQ(back["pitchBendUpperSemitones"], 12.0);
    EXPECT_EQ(back["pitchBendLowerSemitones"], 0.0);
    EXPECT_EQ(back["velocityTaper"], 0.4);
    EXPECT_EQ(back["octaveRange"], 8);
    EXPECT_EQ(back["velocity"], 127);
    EXPECT_EQ(back["labelMode"], 1);
    EXPECT_EQ(back["velocitySetting"], 0);
    EXPECT_EQ(back["bufferLengthRawValue"], 7);
    EXPECT_EQ(back["midiChannel"], 0);
    EXPECT_EQ(back["launches"], 1);  // this launch, counted from none
    EXPECT_EQ(back["currentPresetIndex"], 0);
    // 200 is dropped and 7 stays: one bad number does not cost the control its other assignments.
    EXPECT_EQ(back["midiCCs"][0]["ccs"], nlohmann::json({7}));
}

TEST_F(StandaloneTest, ADamagedUserBankIsNamedInTheWindowWithWhereItsFileWasLeft) {
    AppSetting settings;
    // The introduction would otherwise be presented first, in the place where the notice is
    // expected.
    settings.firstRun = false;
    ASSERT_TRUE(SettingsStore::save(settings));
    // The user's bank cut in half, as an interrupted copy leaves it.
    const std::string whole = fixtureBank("My Sounds", 9, UUID().uuidString()).json().dump();
    // Half of a JSON object has lost its closing brace, so it cannot be parsed whatever the bank
    // contains.
    const std::string half = whole.substr(0, whole.size() / 2);
    container->write("PresetBanks/My Sounds.t2000.bank.json", half);
    // The manager from SetUp was made before this file existed, so a new one is needed to come
    // across it.
    manager = std::make_shared<PresetsManager>();
    launch(UIUserInterfaceIdiom::pad, "iPad Air 2", {1024, 768});
    driver->advance(0.5);

    const auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_TRUE(alert) << "nothing on screen tells of the damaged bank";
    EXPECT_EQ(alert->title(), "A Bank Could Not Be Read");
    std::string shown = alert->message();
    // Takes out the zero-width spaces, each of them three bytes in UTF-8, since one inside the
    // path would make the search below miss it.
    for (std::size_t at; (at = shown.find("\u200B")) != std::string::npos;) shown.erase(at, 3);
    const std::string path = (container->root / "PresetBanks/My Sounds.t2000.bank.json").string();
    EXPECT_NE(shown.find("\u201CMy Sounds\u201D could not be read"), std::string::npos) << shown;
    EXPECT_NE(shown.find(path), std::string::npos) << shown;
    for (const auto& p : fitProblems(*driver->window())) ADD_FAILURE() << p;
    std::filesystem::create_directories(std::string(BRINDLE_BINARY_DIR) + "/screens");
    driver->screenshot(std::string(BRINDLE_BINARY_DIR) + "/screens/damaged-bank-notice.png");
    EXPECT_EQ(container->read("PresetBanks/My Sounds.t2000.bank.json"), half);  // nothing lost

    // Told once: the notice does not come back when the root appears again.
    alert->dismiss(false);
    driver->pump();
    // Called directly, as viewDidAppear does at every appearance.
    root->tellOfUnreadableBanks();
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(StandaloneTest, EveryPopUpOfTheRootIsFramed) {
    AppSetting settings;
    settings.firstRun = false;
    ASSERT_TRUE(SettingsStore::save(settings));
    launch(UIUserInterfaceIdiom::pad, "iPad Air 2");
    // Every segue must lead to the same frame, so a pop-up with a border of its own fails under
    // its segue's name.
    for (const char* segue : {"SegueToSettingsPopOver", "SegueToKeySettingsPopOver", "SegueToMod", "SegueToVelocityPopOver"}) {
        SCOPED_TRACE(segue);
        root->performSegue(segue, root);
        driver->pump();
        const auto shown = root->presentedViewController();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->view()->layer()->borderWidth(), 2);
        EXPECT_EQ(shown->view()->layer()->borderColor(), PopUpStyle::kBorder);
        // Closed before the next segue, because a controller presents one other at a time.
        shown->dismiss(false);
        driver->pump();
    }
}

TEST_F(StandaloneTest, TheRootsButtonsLookAsBeforeOnceUsedAndOffAgain) {
    AppSetting settings;
    settings.firstRun = false;
    ASSERT_TRUE(SettingsStore::save(settings));
    launch(UIUserInterfaceIdiom::pad, "iPad Air 2");
    // Gives the launch time to settle, so the first pixel is not taken in the middle of a change.
    driver->advance(0.6);
    struct Row {
        const char* title;
        std::shared_ptr<UIButton> button;
        bool presents;  // a pop-up, closed by a touch beside it; else a second touch turns it off
    };
    const Row rows[] = {{"SETTINGS", root->settingsButton.lock(), true},
                        {"VELOCITY", root->velocityButton.lock(), true},
                        {"KEYS", root->configureKeyboardButton.lock(), true},
                        {"WHEELS", root->wheelsButton.lock(), true},
                        {"LEARN", root->midiLearnButton.lock(), false},
                        {"HOLD", root->holdToggle.lock(), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(row.button);
        // A point of the button's face beside its title.
        const CGRect frame = row.button->convertTo(row.button->bounds(), nullptr);
        // Four points in from the left edge at half height. The window has the layout's own size,
        // so one point is one pixel of the screenshot.
        const CGPoint face{frame.minX() + 4, frame.midY()};
        const auto before = pixelAt(*driver->screenshot(), int(face.x), int(face.y));
        driver->tap(row.button);
        driver->advance(0.6);
        if (row.presents) {
            ASSERT_TRUE(root->presentedViewController());
            // Four points from the lower right corner of the 1024 by 768 window, beside the
            // pop-up, which this touch should close.
            driver->tap(CGPoint{1020, 764});
        } else {
            driver->tap(row.button);
        }
        driver->advance(0.6);
        EXPECT_FALSE(root->presentedViewController());
        // The flags are checked apart from the pixel: a button can be switched off and still be
        // drawn in its pressed colour.
        EXPECT_FALSE(row.button->isSelected());
        EXPECT_FALSE(row.button->isHighlighted());
        const auto after = pixelAt(*driver->screenshot(), int(face.x), int(face.y));
        // Components run from 0 to 1, so 0.01 allows about 2.5 steps of 255. The message prints
        // both colours on the scale of 255.
        EXPECT_TRUE(sameColour(after, before, 0.01)) << before.red * 255 << " " << before.green * 255 << " " << before.blue * 255 << " -> " << after.red * 255 << " " << after.green * 255 << " " << after.blue * 255;
    }
}
