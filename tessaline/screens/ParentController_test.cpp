/*
 * Drives the root screen as a user, a host and a MIDI thread would, and checks what comes out: the
 * events sent to the layers, the label, the views, the conductor's values and the stored settings
 * file. A shared fixture builds a temporary container, factory banks, a conductor and a simulated
 * window. Tests call makeRoot for a screen in the state they need, then act and pump the main
 * queue, since most of the screen's reactions are queued there. Checks made before a pump
 * therefore show what must not have happened yet. The last test runs the screen against a live
 * rendering thread.
 */
#include "tessaline/screens/ParentController.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UINavigationController.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/AboutController.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/PopUpMODController.hpp"
#include "tessaline/screens/PopUpVelocityController.hpp"
#include "tessaline/screens/RootPopovers.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/testing/ControlTesting.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// Holds what one test needs and puts back the process-wide settings it changes: the buffer length
// and the source of the device model. The root is left unmade, so that a test can first prepare
// the settings file or the idiom.
class RootTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        // The container comes before everything that reads or writes files, since the banks and
        // the settings go into it.
        container = std::make_unique<ContainerFixture>();
        writeFactoryBanks(*assets);
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        ParentController::registerStoryboards();
        // The length belongs to the process, not to the root, so it is remembered here and
        // restored at the end. Each test starts from 128 samples.
        savedLength = BRSettings::bufferLength();
        BRSettings::setBufferLength(BRSettings::BufferLength::samples128);
        savedModel = ParentController::deviceModelName();
        makeConductor();
        manager = std::make_shared<PresetsManager>();
        // Past the first run, so no welcome covers the screen; the first-run tests remove it.
        AppSetting seen;
        seen.firstRun = false;
        ASSERT_TRUE(SettingsStore::save(seen));
    }
    // Takes things down from the user's side inwards: the root goes before the window and the bank
    // list it uses, and the container goes last, after everything that may still write to it.
    void TearDown() override {
        ParentController::deviceModelName() = savedModel;
        BRSettings::setBufferLength(savedLength);
        root.reset();
        driver.reset();
        manager.reset();
        InstrumentTest::TearDown();
        container.reset();
    }
    // The root made as the plug-in makes it: from its storyboard, the conductor handed over
    // before the view loads (or never), then shown.
    void makeRoot(bool withConductor = true, bool pad = true, bool show = true) {
        // A test may call this more than once. The old screen and window go first, so the new root
        // reads the settings file as the last one left it and no longer shares the conductor's
        // notices with it.
        root.reset();
        driver.reset();
        driver = std::make_unique<UITestDriver>(pad ? CGSize{1024, 768} : CGSize{736, 414});
        // The idiom is set before the storyboard is opened, because the choice of panes and the
        // first-run buffer length depend on it.
        UIDevice::current().setUserInterfaceIdiom(pad ? UIUserInterfaceIdiom::pad : UIUserInterfaceIdiom::phone);
        root = std::static_pointer_cast<ParentController>(UIStoryboard::named("Parent")->instantiateViewController(
            pad ? "ParentController" : "iPhoneParentController"));
        root->presetsList = manager;
        if (withConductor) {
            root->conductor = conductor;
            root->passConductorToPanes();
        }
        // Without showing, the view is not loaded yet, and the test runs the appearance steps
        // itself.
        if (show) {
            driver->show(root);
            driver->pump();
        }
    }
    // The plug-in hides the keyboard bar (hosts bring their own keyboards); shown for touches.
    void showKeyboardBar() {
        // Hidden views take no touches, so the bar must be shown, enabled and laid out before a
        // test can aim at a key.
        root->keyboardContainerView.lock()->setHidden(false);
        root->keyboardContainerView.lock()->setUserInteractionEnabled(true);
        root->view()->setNeedsLayout();
        driver->pump();
    }
    // Parses the file afresh at each call, so it shows what was really written and not the record
    // in memory.
    nlohmann::json storedSettings() const { return nlohmann::json::parse(container->read("settings.json")); }
    std::string label() { return root->displayLabel.lock()->text(); }
    // With no sender given, the address of the conductor's uid is used, which is what the root
    // compares. A test that wants a stranger's post has to pass another address.
    void post(const std::string& name, NSUserInfo info, const void* object = nullptr) {
        LocalNotificationCenter::shared().center.post(name, object ? object : &conductor->uid, std::move(info));
    }
    // Runs `body` on a thread of its own, as the MIDI server's receive thread would.
    static void onMIDIThread(const std::function<void()>& body) { std::thread(body).join(); }
    // Null both when nothing is presented and when something other than an alert is, so tests
    // check it before reading the title.
    std::shared_ptr<UIAlertController> alert() const {
        return std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    }

    std::unique_ptr<ContainerFixture> container;
    std::shared_ptr<PresetsManager> manager;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<ParentController> root;
    std::function<std::string()> savedModel;
    BRSettings::BufferLength savedLength = BRSettings::BufferLength::samples128;
};

// Root screen controller.

TEST_F(RootTest, PanesComeFromTheirStoryboardsByIdiom) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        ChildView pane;
        std::string storyboard, identifier;
    };
    const Case cases[] = {
        {UIUserInterfaceIdiom::phone, ChildView::mainView, "MainPanelPhone", "MainController"},
        {UIUserInterfaceIdiom::phone, ChildView::aboutView, "About", "iPhoneAboutController"},
        {UIUserInterfaceIdiom::phone, ChildView::presetsView, "PresetsPanel", "PresetsController"},
        {UIUserInterfaceIdiom::pad, ChildView::mainView, "MainPanel", "MainController"},
        {UIUserInterfaceIdiom::pad, ChildView::moreView, "MorePanel", "MoreController"},
        {UIUserInterfaceIdiom::pad, ChildView::aboutView, "About", "AboutController"},
        {UIUserInterfaceIdiom::pad, ChildView::presetsView, "PresetsPanel", "PresetsController"},
    };
    for (const auto& c : cases) {
        UIDevice::current().setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(ParentController::paneScene(c.pane), std::make_pair(c.storyboard, c.identifier));
    }
    // Raw values outside the panes give none, so 4 is refused while 2 is the second pane,
    // moreView.
    EXPECT_FALSE(childViewFromRaw(4));
    EXPECT_EQ(childViewFromRaw(2), ChildView::moreView);
}

TEST_F(RootTest, AfterLoadingThePanesAreChildrenWithTheConductorAndTheMainPaneShows) {
    makeRoot();
    const auto main = root->mainController();
    // Asking twice must give the same controller: a pane is made once and then kept.
    EXPECT_EQ(main, root->mainController());
    const auto& children = root->children();
    for (const std::shared_ptr<UIViewController>& pane :
         {std::shared_ptr<UIViewController>(main), std::shared_ptr<UIViewController>(root->moreController()),
          std::shared_ptr<UIViewController>(root->presetsController())})
        EXPECT_NE(std::find(children.begin(), children.end(), pane), children.end());
    const auto shown = root->topContainerView.lock()->subviews();
    // Exactly one view in the container shows that panes are swapped and not stacked on each
    // other.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], main->view());
    EXPECT_EQ(shown[0]->frame(), root->topContainerView.lock()->bounds());
    // The output plot fills its place in the laid-out pane.
    const auto plotPlace = main->fftContainer.lock();
    ASSERT_TRUE(plotPlace && main->outputPlot);
    // The width is checked as well as the equal frames, since two empty rectangles would also be
    // equal.
    EXPECT_GT(plotPlace->bounds().width(), 100);
    EXPECT_EQ(main->outputPlot->frame(), plotPlace->bounds());
    EXPECT_FALSE(root->isPresetsPanelVisible);
    // Handed over before the view loaded, the conductor still reaches the panes that stay.
    EXPECT_EQ(main->conductor, conductor);
    EXPECT_EQ(root->moreController()->conductor, conductor);
    EXPECT_EQ(root->presetsController()->conductor, conductor);
    EXPECT_TRUE(root->mainButton.lock()->isSelected());
    EXPECT_EQ(root->topNavButtons.size(), 3u);
}

TEST_F(RootTest, TheLabelTapTogglesTheBrowserAndRemembersThePane) {
    makeRoot();
    // The browser is opened from a pane other than the first, so that going back to the main pane
    // by default would fail the test.
    root->switchToChildView(ChildView::moreView);
    root->displayLabelTapped();
    EXPECT_TRUE(root->isPresetsPanelVisible);
    EXPECT_EQ(root->prevTopChildView, ChildView::moreView);
    EXPECT_EQ(root->topContainerView.lock()->subviews().at(0), root->presetsController()->view());
    root->displayLabelTapped();
    EXPECT_FALSE(root->isPresetsPanelVisible);
    EXPECT_EQ(root->topChildView, ChildView::moreView);
    // None of the top buttons is lit while this pane shows.
    for (const auto& b : root->topNavButtons) EXPECT_FALSE(b->isSelected());
    // A real tap on the label does the same.
    driver->tap(root->displayLabel.lock());
    // The time lets the tap be recognised and its change finish before the state is read.
    driver->advance(0.5);
    EXPECT_TRUE(root->isPresetsPanelVisible);
}

TEST_F(RootTest, LaunchesGrowOnlyAtTheFirstAppearance) {
    makeRoot();
    EXPECT_EQ(root->appSettings->launches, 1);
    // A full disappearance and a second appearance follow. The count stays at 1 in memory and in
    // the file.
    root->beginAppearance(false);
    root->endAppearance(false);
    root->beginAppearance(true);
    root->endAppearance(true);
    EXPECT_EQ(root->appSettings->launches, 1);
    EXPECT_EQ(storedSettings()["launches"], 1);
}

TEST_F(RootTest, TheKeyboardToggleMovesItsTopAndHidesTheLabelsWhileMoving) {
    makeRoot();
    const auto keyboard = root->keyboardView.lock();
    const auto top = root->keyboardTopConstraint.lock();
    const auto hide = root->hideKeyboardButton.lock();
    // The plug-in hides the bar at the start; it has to be shown and laid out here for the later
    // frame check to mean anything.
    root->keyboardContainerView.lock()->setHidden(false);
    root->view()->setNeedsLayout();
    driver->pump();
    // Any mode other than 0 would do: 0 is the value used while the bar moves, so the test can
    // tell the two apart.
    keyboard->labelMode = 2;
    root->toggleKeyboard();
    EXPECT_EQ(top->constant(), 170);
    EXPECT_DOUBLE_EQ(keyboard->topKeyHeightRatio, 0.5);
    EXPECT_TRUE(hide->isSelected());
    driver->advance(0.4);
    EXPECT_EQ(keyboard->labelMode, 2);
    const CGFloat shownTop = root->keyboardContainerView.lock()->frame().minY();
    root->toggleKeyboard();
    EXPECT_EQ(top->constant(), 300);
    EXPECT_DOUBLE_EQ(keyboard->topKeyHeightRatio, 0.45);
    EXPECT_FALSE(hide->isSelected());
    EXPECT_EQ(keyboard->labelMode, 0);
    // Read twice within the movement: after 0.2 seconds the labels are still off, and after 0.4
    // the chosen mode is back.
    driver->advance(0.2);
    EXPECT_EQ(keyboard->labelMode, 0);
    driver->advance(0.2);
    EXPECT_EQ(keyboard->labelMode, 2);
    // The constraint moves by 300 - 170 = 130 points, so a drop of more than 100 shows that the
    // frame followed it.
    EXPECT_GT(root->keyboardContainerView.lock()->frame().minY(), shownTop + 100);
}

TEST_F(RootTest, TheChannelReportSetsOmniOrTheChannelAndStores) {
    makeRoot();
    root->popovers()->midiChannelDidChange(3);
    EXPECT_FALSE(conductor->omniMode);
    EXPECT_EQ(conductor->midiChannelIn, 3);
    EXPECT_EQ(conductor->instrument->core->channel, 3);
    EXPECT_EQ(storedSettings()["midiChannel"], 3);
    // -1 stands for omni. The channel then falls back to 0 in both the conductor and the core, so
    // no old channel 3 is left behind.
    root->popovers()->midiChannelDidChange(-1);
    EXPECT_TRUE(conductor->omniMode);
    EXPECT_EQ(conductor->midiChannelIn, 0);
    EXPECT_EQ(conductor->instrument->core->channel, 0);
    EXPECT_EQ(storedSettings()["omniMode"], true);
}

TEST_F(RootTest, MessagesShowAfterTheMainQueueRunsAndStay) {
    makeRoot();
    root->displayMessage("Hello");
    // The message is queued, so before the pump the label still has its earlier text. This is why
    // other tests pump before reading it.
    EXPECT_NE(label(), "Hello");
    driver->pump();
    EXPECT_EQ(label(), "Hello");
    // Five seconds later the text is still there: messages do not time out.
    driver->advance(5);
    EXPECT_EQ(label(), "Hello");
}

TEST_F(RootTest, APhoneRelayoutSettles) {
    makeRoot(true, false);
    root->switchToChildView(ChildView::moreView);
    const auto more = root->moreController()->view();
    root->view()->setNeedsLayout();
    driver->advance(0.1);
    // A layout pass that asked for another one each time would leave this flag set and keep the
    // screen busy.
    EXPECT_FALSE(root->view()->needsLayout());
    EXPECT_EQ(root->topContainerView.lock()->subviews(), std::vector<std::shared_ptr<UIView>>{more});
}

// Notes, echoes and notifications.

TEST_F(RootTest, AKeyboardNoteReachesBothLayersOnTheConductorsChannelUntapered) {
    makeRoot();
    recordEvents();
    // A taper and a channel that differ from the plain case make mistakes visible: velocity 100
    // must come out as 100, and channel 3 must appear in the status byte.
    conductor->velocityTaper = 4;
    conductor->omniMode = false;
    conductor->midiChannelIn = 3;
    root->noteOn(60, 100, 0);
    root->noteOff(60, 0);
    // The status bytes are hexadecimal: 90 plus channel 3 is 93 for a note on, and 80 plus 3 is 83
    // for a note off. The leading number is the layer, and both layers get each event at offset 0.
    EXPECT_EQ(sentEvents(), (std::vector<std::string>{"1 93 60 100 @0", "2 93 60 100 @0", "1 83 60 0 @0",
                                                      "2 83 60 0 @0"}));
}

TEST_F(RootTest, SyntheticTouchesPlayAKeyMoveTheModPadAndTurnAKnob) {
    makeRoot();
    showKeyboardBar();
    quietEffects();
    startRendering();
    // Silence is measured first, so the level found after the touch can only come from the key.
    EXPECT_LT(peak(render(0.05).left), 1e-4f);
    const auto keyboard = root->keyboardView.lock();
    driver->down(driver->centre(keyboard), 1);
    EXPECT_FALSE(keyboard->onKeys.empty());
    const auto out = render(0.2);
    EXPECT_GT(rms(out.left, 4410), 0.01f);
    driver->up(driver->centre(keyboard), 1);

    const auto mod = root->modWheelPad.lock();
    const CGRect m = mod->convertTo(mod->bounds(), nullptr);
    // The drag ends a quarter of the way down the pad, at about three quarters of its range. 0.75
    // times 127 is roughly 95, and the limits of 80 and 110 leave room for the pad's margins.
    driver->drag({m.midX(), m.maxY() - 2}, {m.midX(), m.minY() + m.height() * 0.25}, 8, 2);
    EXPECT_GT(conductor->modValue(), 80);
    EXPECT_LT(conductor->modValue(), 110);

    const auto knob = root->mainController()->mainVolumeKnob.lock();
    const float before = get(BaseParameter::mainVolume);
    const CGPoint c = driver->centre(knob);
    // Upwards is more, so the value must grow after a drag of 60 points towards the top.
    driver->drag(c, {c.x, c.y - 60}, 8);
    driver->pump();
    EXPECT_GT(get(BaseParameter::mainVolume), before);
    // Searching backwards from position 0 tests for a prefix. The value after the colon depends on
    // the drag, so it is left open.
    EXPECT_EQ(label().rfind(BaseParameter(BaseParameter::mainVolume).displayName() + ": ", 0), 0u) << label();
}

TEST_F(RootTest, HeadlessScreenshotsOfEachPaneDiffer) {
    makeRoot();
    std::vector<UIContentMeasure> shots;
    for (const auto pane : {ChildView::mainView, ChildView::moreView, ChildView::presetsView, ChildView::aboutView}) {
        root->switchToChildView(pane);
        driver->advance(0.1);
        shots.push_back(measureContent(*driver->screenshot()));
        // Coverage guards against a blank picture, which the comparisons below could still find
        // different from the others.
        EXPECT_GT(shots.back().coverage, 0.2);
    }
    EXPECT_GT(shots[0].distance(shots[1]), 1e-4);
    EXPECT_GT(shots[0].distance(shots[2]), 1e-4);
    EXPECT_GT(shots[0].distance(shots[3]), 1e-4);
    EXPECT_TRUE(std::dynamic_pointer_cast<AboutController>(root->aboutController()));
    // Writing the picture to disk is an aid for looking at it; without the variable the test does
    // the same checks.
    if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS")) driver->screenshot(std::string(dir) + "/root.png");
}

TEST_F(RootTest, MIDIEchoesMoveTheKeyboardAndPadsWithoutCallbacks) {
    makeRoot();
    recordEvents();
    const auto keyboard = root->keyboardView.lock();
    // The text does not matter. Its address differs from that of the conductor's uid, and that
    // alone must keep the key up.
    const std::string other = "someone else";
    LocalNotificationCenter::shared().center.post(KeyPressedViaMIDI, &other, {{"key", std::uint8_t(60)}});
    driver->pump();
    EXPECT_FALSE(keyboard->onKeys.count(60));
    onMIDIThread([&] { post(KeyPressedViaMIDI, {{"key", std::uint8_t(60)}}); });
    driver->pump();
    EXPECT_TRUE(keyboard->onKeys.count(60));
    // The key lights up but nothing goes to the layers. An echo that played would sound the note
    // twice.
    EXPECT_TRUE(sentEvents().empty());
    post(KeyReleasedViaMIDI, {{"key", std::uint8_t(60)}});
    driver->pump();
    EXPECT_FALSE(keyboard->onKeys.count(60));

    const auto mod = root->modWheelPad.lock();
    // 5 is put in place beforehand, so the check below can tell that moving the pad did not run
    // its callback and write 127 into the conductor.
    conductor->setModValue(5);
    post(ModWheelViaMIDI, {{"modwheel", std::uint8_t(127)}});
    driver->pump();
    EXPECT_DOUBLE_EQ(mod->verticalValue(), 1);
    EXPECT_EQ(conductor->modValue(), 5);
    // A full wheel puts the marker at the top edge, shifted by the pad's visual adjustment.
    EXPECT_NEAR(mod->touchPointView->center().y, mod->yVisualAdjust, 1e-9);

    const auto pitch = root->pitchPad.lock();
    const double before = pitch->verticalValue();
    post(PitchBendViaMIDI, {{"pitchBend", 0.5f}});
    post(PitchBendViaMIDI, {{"pitchBend", 0.5}});  // a double is not the wheel's value
    driver->pump();
    // 0.5 is the middle of the pad, so the marker sits at half the height plus the adjustment.
    EXPECT_NEAR(pitch->touchPointView->center().y, pitch->bounds().height() / 2 + pitch->yVisualAdjust, 1e-9);
    EXPECT_EQ(pitch->verticalValue(), before);
}

TEST_F(RootTest, AParameterNoticeShowsItsNameAndValue) {
    makeRoot();
    driver->pump();
    root->displayMessage("before");
    driver->pump();
    // The notice has a value but no "param" entry, so there is no name to show and the label must
    // keep "before".
    post("volumeControl", {{"normalized", 0.5f}});
    driver->pump();
    EXPECT_EQ(label(), "before");
    post("volumeControl", {{"normalized", 0.5f}, {"param", BaseParameter(BaseParameter::mainVolume)}});
    driver->pump();
    EXPECT_EQ(label(), BaseParameter(BaseParameter::mainVolume).displayName() + ": " +
                           BaseParameter(BaseParameter::mainVolume).displayValue(0.5f));
}

// The display names what plays from the start: the current preset, or with none (a plug-in
// playing its host's values) the user's own sound. A preset loaded keeps its name there when a
// host echoes its values back (ports its view wrote, applied on the render thread).
TEST_F(RootTest, TheDisplayNamesTheSoundFromTheStartAndAfterAHostsEcho) {
    ASSERT_FALSE(conductor->currentPreset());
    makeRoot();
    driver->pump();
    EXPECT_EQ(label(), "Your Preset");

    const auto preset = manager->preset(0);
    ASSERT_TRUE(preset);
    // Applying through the conductor posts the notice that puts the preset's name on the label, so
    // no text is set by hand here.
    conductor->applyPresetAndMakeCurrent(*preset);
    driver->pump();
    ASSERT_EQ(label(), preset->name);
    // Each parameter is sent the value it already has. Nothing changes, so no notice may replace
    // the preset's name.
    for (InstrumentParameter* p : conductor->allParameters())
        conductor->setParameterFromRenderThread(p->param->address(), p->param->value());
    conductor->applyPendingChanges();
    driver->pump();
    EXPECT_EQ(label(), preset->name);
    // A value that does change still shows.
    conductor->setParameterFromRenderThread(BaseParameter::mainVolume, 0.123f);
    conductor->applyPendingChanges();
    driver->pump();
    EXPECT_EQ(label(), BaseParameter(BaseParameter::mainVolume).displayName() + ": " +
                           BaseParameter(BaseParameter::mainVolume).displayValue(0.123f));
}

TEST_F(RootTest, PresetLoadedIsTakenOnlyWithTheOwnUidAndHandledOnTheMainQueue) {
    makeRoot();
    driver->pump();
    InstrumentPreset p("Glass Pad");
    // 4 differs from the default position, and tremolo from the default destination, so both
    // checks at the end would fail if nothing had been taken over.
    p.position = 4;
    p.modWheelDestination = ModwheelDestination::tremolo;
    root->displayMessage("before");
    driver->pump();
    // A post without a sender matches a root without a conductor. This root has one, so the notice
    // must be ignored.
    LocalNotificationCenter::shared().center.post(PresetLoaded, nullptr, {{"preset", p}});
    driver->pump();
    EXPECT_EQ(label(), "before");

    // The root reads the position from the conductor's current preset, so the preset has to be
    // current before the notice is posted; otherwise 4 would not reach the settings.
    conductor->replaceCurrentPreset(p);
    root->leftButton.lock()->setImage(nullptr);
    onMIDIThread([&] { post(PresetLoaded, {{"preset", p}}); });
    EXPECT_EQ(conductor->modwheelDest(), ModwheelDestination::vibrato);  // nothing on the MIDI thread
    driver->pump();
    EXPECT_EQ(label(), "Glass Pad");
    EXPECT_EQ(conductor->modwheelDest(), ModwheelDestination::tremolo);
    EXPECT_EQ(root->appSettings->currentPresetIndex, 4);
    EXPECT_EQ(storedSettings()["currentPresetIndex"], 4);
}

TEST_F(RootTest, MIDILearnTakesAControllerFromTheMIDIThreadOrFromTheHost) {
    makeRoot();
    driver->advance(0.1);  // the shown pane binds its knobs
    ASSERT_FALSE(root->midiKnobs.empty());
    const auto learn = root->midiLearnButton.lock();
    // Not every knob need have a parameter yet, so one that has is looked for; the test reads the
    // learned number from it.
    const auto bound = std::find_if(root->midiKnobs.begin(), root->midiKnobs.end(), [](const auto& k) { return k->parameter() != nullptr; });
    ASSERT_NE(bound, root->midiKnobs.end());
    const auto knob = *bound;
    const auto parameter = knob->parameter();

    // Learn off: nothing changes.
    const auto initial = parameter->midiControllers;
    // The knob is active, so the learn switch being off is the only thing that can keep the
    // controller out.
    knob->setIsActive(true);
    onMIDIThread([&] { root->receivedMIDIController(74, 10, 0, 0, 0); });
    driver->pump();
    EXPECT_EQ(parameter->midiControllers, initial);

    driver->tap(learn);
    ASSERT_TRUE(learn->isSelected());
    knob->setIsActive(true);
    // Omni must be off for the channel check to matter: with it on, the controller from channel 5
    // would be learned as well.
    conductor->omniMode = false;
    conductor->midiChannelIn = 2;
    onMIDIThread([&] { root->receivedMIDIController(74, 10, 5, 0, 0); });  // another channel
    driver->pump();
    EXPECT_EQ(parameter->midiControllers, initial);
    onMIDIThread([&] { root->receivedMIDIController(74, 10, 2, 0, 0); });
    driver->pump();
    EXPECT_EQ(parameter->midiControllers, std::vector<std::uint8_t>{74});
    // One controller ends the knob's turn, which is why it is made active again before the host's
    // controller is posted.
    EXPECT_FALSE(knob->isActive());

    // Inside a host the unit posts its controllers.
    knob->setIsActive(true);
    // This notice is sent by the conductor itself, not by its uid. The extra "value" entry is not
    // needed for learning.
    LocalNotificationCenter::shared().center.post(
        MIDIController, conductor.get(),
        {{"channel", std::uint8_t(2)}, {"controller", std::uint8_t(75)}, {"value", std::uint8_t(1)}});
    driver->pump();
    EXPECT_EQ(parameter->midiControllers, std::vector<std::uint8_t>{75});
}

// Callbacks.

TEST_F(RootTest, TheOctaveStepperTruncatesPlusTwo) {
    makeRoot();
    const auto stepper = root->octaveStepper.lock();
    // Pairs of stepper value and first octave. The fraction is cut off, not rounded: 1.9 gives 3,
    // where rounding would give 4.
    const std::pair<double, int> cases[] = {{-2, 0}, {3, 5}, {1.9, 3}, {0, 2}};
    for (const auto& [v, octave] : cases) {
        stepper->callback(v);
        EXPECT_EQ(root->keyboardView.lock()->firstOctave(), octave) << v;
    }
}

// The lines a full release should leave: for each of the 128 notes, one note off to layer 1 and
// then one to layer 2, on channel 0, which makes 256. The order counts, since the tests compare
// the whole list.
std::vector<std::string> sweepLines() {
    std::vector<std::string> lines;
    for (int n = 0; n < 128; ++n)
        for (int layer = 1; layer <= 2; ++layer) lines.push_back(std::to_string(layer) + " 80 " + std::to_string(n) + " 0 @0");
    return lines;
}

TEST_F(RootTest, HoldOffReleasesTheKeyboardAndSilencesBothLayers) {
    makeRoot();
    recordEvents();
    const auto hold = root->holdToggle.lock();
    const auto keyboard = root->keyboardView.lock();
    hold->callback()(1);
    EXPECT_TRUE(keyboard->holdMode);
    // Turning hold on must not send anything; the sweep belongs to turning it off.
    EXPECT_TRUE(sentEvents().empty());
    hold->callback()(0);
    EXPECT_FALSE(keyboard->holdMode);
    EXPECT_EQ(sentEvents(), sweepLines());
}

TEST_F(RootTest, MIDIPanicSendsAll256NoteOffsAndSaysSo) {
    makeRoot();
    recordEvents();
    // The callback is called directly with the button's off value, so this checks the action and
    // not the touch.
    root->midiPanicButton.lock()->callback()(0);
    EXPECT_EQ(sentEvents(), sweepLines());
    const auto a = alert();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title(), "Midi Panic");
    EXPECT_EQ(a->message(), "All notes have been turned off.");
    ASSERT_EQ(a->actions().size(), 1u);
    EXPECT_EQ(a->actions()[0]->title(), "Ok");
    EXPECT_EQ(a->actions()[0]->style(), UIAlertAction::Style::defaultStyle);
}

TEST_F(RootTest, MIDIPanicReachesTheSamplersEvenWithPedalHeldNotes) {
    makeRoot();
    quietEffects();
    set(BaseParameter::release, 0);
    startRendering();
    // The pedal is pressed before the twelve notes, 60 to 71, and is not released again, so a
    // plain note off could leave them sounding.
    conductor->sustainPedal(true);
    for (std::uint8_t n = 60; n < 72; ++n) conductor->receivedMIDINoteOn(n, 100, 0, 0, 0);
    render(0.1);
    root->midiPanicButton.lock()->callback()(0);
    const auto out = render(0.3);
    EXPECT_LT(rms(out.left, out.left.size() - 4410), 1e-3f);
    // The panic sends its 256 note offs in one burst. A count of 0 shows that the sampler's queue
    // took them all, for a dropped one could leave a note hanging.
    EXPECT_EQ(conductor->instrument->core->sampler1->avAudioUnit()->auAudioUnit()->droppedEventCount(), 0u);
}

TEST_F(RootTest, MIDIPanicWithoutAConductorReleasesTheKeyboardAndAlerts) {
    makeRoot(false);
    // The key is pressed on the view directly, as no conductor exists that could play it; the
    // panic must still let it go.
    root->keyboardView.lock()->pressAdded(60, 100, true);
    root->midiPanicButton.lock()->callback()(0);
    EXPECT_TRUE(root->keyboardView.lock()->onKeys.empty());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Midi Panic");
}

TEST_F(RootTest, TheLearnSwitchGivesHotSpotsAndTurningItOffStores) {
    makeRoot();
    const auto learn = root->midiLearnButton.lock();
    driver->tap(learn);
    driver->pump();
    EXPECT_EQ(label(), "MIDI Learn: Touch a knob to assign");
    for (const auto& k : root->midiKnobs) {
        EXPECT_TRUE(k->midiLearnMode());
        EXPECT_TRUE(k->hasHotSpot);
    }
    // The knob is left active on purpose, so that switching learn off has something to clear.
    root->midiKnobs.front()->setIsActive(true);
    // The assignment is made while learn is on. It is looked for in the file after the switch goes
    // off, since that is the moment that stores it.
    conductor->setMIDIControllers(root->midiKnobs.front()->parameter()->baseParameter, {20});
    driver->tap(learn);
    driver->pump();
    EXPECT_EQ(label(), "MIDI Learn Off");
    for (const auto& k : root->midiKnobs) {
        EXPECT_FALSE(k->midiLearnMode());
        EXPECT_FALSE(k->hasHotSpot);
        EXPECT_FALSE(k->isActive());
        EXPECT_FALSE(k->hotspotView->superview());
    }
    // The stored list names a parameter by its full key, prefix included, so this is what the loop
    // compares.
    const auto id = root->midiKnobs.front()->parameter()->fullKey();
    bool found = false;
    const auto stored = storedSettings();
    for (const auto& e : stored["midiCCs"])
        if (e["identifier"] == id) {
            found = true;
            EXPECT_EQ(e["ccs"], nlohmann::json::array({20}));
        }
    // Without this, a list that lacked the parameter altogether would pass, because the check
    // inside the loop would not be reached.
    EXPECT_TRUE(found);
}

// MIDI learn hears controllers on the MIDI thread and host controllers on the conductor's control
// thread while the main thread hands conductors over: `conductor` is read only where it is assigned
// (the ThreadSanitizer run sees any other read), and a learn still lands on the conductor it names.
TEST_F(RootTest, ControllersFromOtherThreadsLearnWhileTheConductorIsHandedOver) {
    makeRoot();
    const auto knob = root->midiKnobs.front();
    const auto parameter = knob->parameter()->baseParameter;
    driver->tap(root->midiLearnButton.lock());
    driver->pump();
    std::atomic<bool> done{false};
    std::thread midi([&] {
        // The loop ends after 200 rounds or as soon as the main thread is done, so the join below
        // cannot wait forever.
        for (int i = 0; i < 200 && !done.load(); ++i) {
            // The two calls take different ways: the first learns on this thread from the
            // conductor last handed to the panes, the second goes through the notification centre
            // and moves to the main thread.
            root->receivedMIDIController(21, 64, 0, 0, 0);
            LocalNotificationCenter::shared().center.post(
                "MIDIController", conductor.get(), {{"channel", std::uint8_t(0)}, {"controller", std::uint8_t(21)}});
        }
    });
    // The conductor is swapped with null at every step, so the other thread meets both states.
    for (int i = 0; i < 200; ++i) root->conductor = i % 2 ? conductor : nullptr;
    done.store(true);
    midi.join();
    root->conductor = conductor;
    // This runs the learns still queued for controller 21 while no knob is active. If the knob
    // were made active first, one of them could take it and 22 would come too late.
    driver->pump();
    knob->setIsActive(true);
    LocalNotificationCenter::shared().center.post("MIDIController", conductor.get(),
                                                  {{"channel", std::uint8_t(0)}, {"controller", std::uint8_t(22)}});
    driver->pump();
    EXPECT_EQ(conductor->control(parameter).midiControllers, std::vector<std::uint8_t>{22});
}

TEST_F(RootTest, ThePadsDriveModAndBendAndThePitchPadSpringsBack) {
    makeRoot();
    const auto mod = root->modWheelPad.lock();
    // A touch can land slightly past the edge. 1.001 must still give 127, not a number beyond the
    // MIDI range.
    mod->callback(1.001);
    EXPECT_EQ(conductor->modValue(), 127);
    mod->callback(0);
    EXPECT_EQ(conductor->modValue(), 0);
    mod->callback(0.5);
    // 0.5 times 127 is 63.5, and the fraction is cut off.
    EXPECT_EQ(conductor->modValue(), 63);

    const auto pitch = root->pitchPad.lock();
    auto& core = *conductor->instrument->core;
    pitch->callback(0.9);
    const double bent = core.globalbend;
    // The pad's middle, 0.5, means no bend. 0.9 lies 0.4 above it, which is 0.8 of the upper half
    // and so 0.8 of the upper range.
    EXPECT_NEAR(bent, 0.8 * conductor->pitchBendUpperSemitones, 1e-6);
    pitch->completionHandler(0.9, true, false);
    // Letting go does not end the bend at once: after 0.03 seconds it is unchanged, and after 0.13
    // it is back at 0.
    driver->advance(0.03);
    EXPECT_EQ(core.globalbend, bent);
    driver->advance(0.1);
    EXPECT_EQ(core.globalbend, 0.0);
}

// Settings.

TEST_F(RootTest, TheFirstLaunchWritesTwice) {
    // The fixture saved a file with the first run already past. Without it, the root takes the
    // path that creates the settings.
    std::filesystem::remove(container->root / "settings.json");
    // The root is made but not shown, so the two halves of its appearance can be run one at a time
    // and the file read in between.
    makeRoot(true, true, false);
    root->loadViewIfNeeded();
    root->beginAppearance(true);
    const auto first = storedSettings();
    // The first write comes before the launch is counted and before the first run is marked as
    // done; the second write carries both.
    EXPECT_EQ(first["launches"], 0);
    EXPECT_EQ(first["firstRun"], true);
    root->endAppearance(true);
    const auto second = storedSettings();
    EXPECT_EQ(second["launches"], 1);
    EXPECT_EQ(second["firstRun"], false);
    // The first run's buffer length is in the record at once: a pad takes 512 samples.
    EXPECT_EQ(second["bufferLengthRawValue"], 9);
}

TEST_F(RootTest, TheFirstRunBufferLengthFollowsTheDevice) {
    struct Case {
        bool pad;
        std::string model;
        int raw;
    };
    for (const auto& c : {Case{true, "iPad Air", 9}, Case{true, "iPad 4", 10}, Case{false, "x86_64", 10}}) {
        std::filesystem::remove(container->root / "settings.json");
        // The length is set back for each device, so the result of the case before cannot pass for
        // this one.
        BRSettings::setBufferLength(BRSettings::BufferLength::samples128);
        ParentController::deviceModelName() = [m = c.model] { return m; };
        makeRoot(true, c.pad);
        EXPECT_EQ(BRSettings::bufferLength().rawValue(), c.raw) << c.model;
        // Raw values are powers of two: 9 is 512 samples and 10 is 1024. The file must hold the
        // same number as the running setting.
        EXPECT_EQ(storedSettings()["bufferLengthRawValue"], c.raw) << c.model;
    }
}

TEST_F(RootTest, StoredSettingsReachTheKeyboardAndTheConductorAndComeBackChecked) {
    AppSetting s;
    s.firstRun = false;
    // Most of these values are out of range on purpose. They must come out corrected: mode 5 as
    // fixed, label mode 9 as 1, octave range 0 as 1, velocity 300 as 127 and buffer length 3 as 7.
    s.velocitySetting = 5;
    s.midiChannel = 4;
    s.omniMode = false;
    s.labelMode = 9;
    s.octaveRange = 0;
    s.velocity = 300;
    s.bufferLengthRawValue = 3;
    s.pitchBendUpperSemitones = 7;
    // The second entry names no parameter. It must neither stop the first from being applied nor
    // come back when the settings are saved.
    s.midiCCs = {{"tessalinefilterCutoff", {74}}, {"tessalineNoSuchThing", {9}}};
    ASSERT_TRUE(SettingsStore::save(s));
    makeRoot();
    const auto keyboard = root->keyboardView.lock();
    EXPECT_EQ(keyboard->velocitySetting, KeyboardVelocitySetting::fixed);
    EXPECT_EQ(keyboard->labelMode, 1);
    EXPECT_EQ(keyboard->octaveCount, 1);
    EXPECT_EQ(keyboard->currentVelocity, 127);
    EXPECT_EQ(BRSettings::bufferLength().rawValue(), 7);
    EXPECT_EQ(conductor->midiChannelIn, 4);
    EXPECT_FALSE(conductor->omniMode);
    EXPECT_EQ(conductor->pitchBendUpperSemitones, 7);
    EXPECT_EQ(conductor->control(BaseParameter::filterCutoff).midiControllers, std::vector<std::uint8_t>{74});
    root->saveAppSettings();
    const auto stored = storedSettings();
    EXPECT_EQ(stored["velocitySetting"], 0);
    // After a save the list is the conductor's own, with one entry for each parameter, rather than
    // the two entries that were loaded.
    EXPECT_EQ(stored["midiCCs"].size(), std::size_t(BaseParameter::count));
    for (const auto& e : stored["midiCCs"]) EXPECT_NE(e["identifier"], "tessalineNoSuchThing");

    // A channel outside 0 … 15 means omni.
    s.midiChannel = 200;
    ASSERT_TRUE(SettingsStore::save(s));
    makeRoot();
    EXPECT_TRUE(conductor->omniMode);
    EXPECT_EQ(conductor->midiChannelIn, 0);
}

TEST_F(RootTest, AFailingSessionIsLoggedWhenSettingsAreApplied) {
    // The failure is set up before the root exists, because the root applies its settings while it
    // is being shown.
    AVAudioSession::sharedInstance()->failCall("setPreferredIOBufferDuration", NSError("test", 1, {}), true);
    OSLogCapture log;
    makeRoot();
    std::vector<std::string> lines;
    for (const auto& r : log.records())
        if (r.message.find("BRSettings Error: ") != std::string::npos) lines.push_back(r.message);
    // Exactly two lines, the summary and the error itself, also show that the settings are applied
    // once at the start.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("BRSettings Error: Cannot set Preferred IOBufferDuration to 0.0029024943310657597 ( = 128 samples)"),
              std::string::npos);
    EXPECT_NE(lines[1].find("BRSettings Error: "), std::string::npos);
    EXPECT_NE(lines[1].find(")"), std::string::npos);
    // The second line is the error's own description, so the summary's words must not appear in
    // it.
    EXPECT_EQ(lines[1].find("Cannot set"), std::string::npos);
}

TEST_F(RootTest, AConductorHandedOverLateGetsTheStoredSettingsAndASaveWithoutOneKeepsThem) {
    AppSetting s;
    s.firstRun = false;
    s.midiChannel = 5;
    s.omniMode = false;
    s.backgroundAudioOn = true;
    s.velocityTaper = 4;
    s.pitchBendLowerSemitones = 12;
    s.midiCCs = {{"tessalinefilterCutoff", {74}}};
    ASSERT_TRUE(SettingsStore::save(s));
    makeRoot(false);
    // With no conductor to read from, this save must leave the conductor's part of the record as
    // it was loaded. One assignment in the list shows it, where a gathered list would have an
    // entry for every parameter.
    root->saveAppSettings();
    auto stored = storedSettings();
    EXPECT_EQ(stored["midiChannel"], 5);
    EXPECT_EQ(stored["omniMode"], false);
    EXPECT_EQ(stored["backgroundAudioOn"], true);
    EXPECT_EQ(stored["midiCCs"].size(), 1u);

    root->conductor = conductor;
    // Setting the field alone is not enough for the panes; this call hands the conductor on to
    // them.
    root->passConductorToPanes();
    EXPECT_EQ(conductor->midiChannelIn, 5);
    EXPECT_EQ(conductor->instrument->core->channel, 5);
    EXPECT_FALSE(conductor->omniMode);
    EXPECT_TRUE(conductor->backgroundAudioEnabled);
    EXPECT_EQ(conductor->velocityTaper, 4);
    EXPECT_EQ(conductor->pitchBendLowerSemitones, 12);
    EXPECT_EQ(conductor->control(BaseParameter::filterCutoff).midiControllers, std::vector<std::uint8_t>{74});
    EXPECT_EQ(root->mainController()->conductor, conductor);
}

TEST_F(RootTest, ADamagedSettingsFileIsKeptAside) {
    container->write("settings.json", "{\"launches\": 3, broken");
    makeRoot();
    EXPECT_EQ(container->read("settings.json.damaged"), "{\"launches\": 3, broken");
    // The count is 1 and not 4: the 3 in the damaged text is not rescued, and the launch is
    // counted from the defaults.
    EXPECT_EQ(storedSettings()["launches"], 1);
    // This is valid JSON but not an object, so it is treated as damaged too. The name ".damaged"
    // is already taken, which makes the second file "-2".
    container->write("settings.json", "[1, 2]");
    makeRoot();
    EXPECT_EQ(container->read("settings.json.damaged-2"), "[1, 2]");
}

// Preset buttons and saving.

TEST_F(RootTest, TappingAPresetRowShowsLoadingOnTheArrowsUntilItHasLoaded) {
    makeRoot();
    root->switchToChildView(ChildView::presetsView);
    driver->pump();
    const auto browser = root->presetsController();
    const auto left = root->leftButton.lock(), right = root->rightButton.lock();
    // The pictures the arrows show now.
    const auto shows = [](const std::shared_ptr<UIButton>& b, const std::string& name) {
        // Pictures are compared by their pixel image, because looking a name up again may give a
        // different UIImage object.
        const auto shown = b->image(UIControlState::normal), wanted = UIImage::named(name, PaneStyle::imageBundle().get());
        return shown && wanted && shown->cgImage() == wanted->cgImage();
    };
    ASSERT_TRUE(shows(left, "left-arrow"));
    const auto shown = browser->visibleCollection();
    ASSERT_TRUE(shown && shown->presets.size() > 1);
    const auto current = conductor->currentPreset();
    // Picks a row that is not already current, so the tap really loads something.
    const long row = current && current->uid == shown->presets[0].uid ? 1 : 0;
    browser->didSelectRowAt(*browser->presetsTableView.lock(), {0, row});
    driver->pump();
    EXPECT_EQ(conductor->currentPreset()->uid, shown->presets[std::size_t(row)].uid);
    EXPECT_TRUE(shows(left, "loading"));
    EXPECT_TRUE(shows(right, "loading"));
    // The arrows return half a second after the load is noticed, so 0.6 seconds is just past that.
    driver->advance(0.6);
    EXPECT_TRUE(shows(left, "left-arrow"));
    EXPECT_TRUE(shows(right, "right-arrow"));
}

TEST_F(RootTest, SavingANewNameAppendsToTheShownBankAndTheLabelFollows) {
    makeRoot();
    const auto browser = root->presetsController();
    const std::string bankName = browser->visibleBank().name;
    root->didFinishEditing("My Sound", false);
    driver->pump();
    const auto current = conductor->currentPreset();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->name, "My Sound");
    // A newly saved preset starts without a description.
    EXPECT_EQ(current->infoText, "");
    EXPECT_EQ(label(), "My Sound");
    const auto bank = manager->bank(bankName);
    ASSERT_FALSE(bank.presets.empty());
    EXPECT_EQ(bank.presets.back().uid, current->uid);
    // The bank's file is read as well, since the list in memory would look right even if nothing
    // had been written.
    EXPECT_NE(container->read(DiskManager::bankPath(bankName)).find("My Sound"), std::string::npos);

    // The same name again overwrites it with a fresh snapshot, no new preset.
    const auto count = manager->bank(bankName).presets.size();
    root->didFinishEditing("My Sound", false);
    driver->pump();
    EXPECT_EQ(manager->bank(bankName).presets.size(), count);
    // The overwritten preset gets the uid of the new snapshot, so the old uid no longer names it.
    EXPECT_NE(conductor->currentPreset()->uid, current->uid);
}

TEST_F(RootTest, ASaveThatCannotBeWrittenSaysSo) {
    makeRoot();
    const auto before = conductor->currentPreset();
    {
        // Writing to the bank folder fails while this object lives. The inner block ends it before
        // the checks and the teardown.
        FailingWrites failing(container->root / "PresetBanks");
        root->didFinishEditing("Never Stored", false);
    }
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Could Not Save");
    // The sound that could not be stored must not become the current one, whether or not there was
    // a current one before.
    EXPECT_EQ(conductor->currentPreset().has_value(), before.has_value());
    if (before) {
        EXPECT_EQ(conductor->currentPreset()->uid, before->uid);
    }
}

TEST_F(RootTest, TheDiceSpinsAndLoadsARandomPreset) {
    makeRoot();
    root->randomPressed();
    // The spin takes 0.4 seconds, so it has finished by now and the queued label text has been
    // set.
    driver->advance(0.5);
    const auto current = conductor->currentPreset();
    ASSERT_TRUE(current);
    EXPECT_EQ(label(), current->name);
}
}  // namespace

namespace {
TEST_F(RootTest, RenamingTheCurrentPresetRenamesItInItsBanks) {
    makeRoot();
    // A random preset comes from the banks, so the rename below has a stored preset to find.
    root->randomPressed();
    driver->advance(0.5);
    const auto current = conductor->currentPreset();
    ASSERT_TRUE(current);
    root->didFinishEditing("Renamed Sound", true);
    driver->pump();
    EXPECT_EQ(conductor->currentPreset()->name, "Renamed Sound");
    // A rename keeps the uid, unlike an overwrite, which brings a new one.
    EXPECT_EQ(conductor->currentPreset()->uid, current->uid);
    EXPECT_EQ(label(), "Renamed Sound");
    const auto all = manager->allPresets();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const InstrumentPreset& p) {
        return p.uid == current->uid && p.name == "Renamed Sound";
    }));
    // A preset no bank holds cannot be renamed: an alert says so.
    conductor->replaceCurrentPreset(InstrumentPreset("Loose"));
    // "Loose" is current but in no bank, so the rename has nothing to change.
    root->didFinishEditing("Other", true);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Could Not Rename");
}

// A program's own life cycle replaces the plug-in's steps and can reuse the shared ones.
struct RecordingLifeCycle : RootLifeCycle {
    std::vector<std::string> steps;
    void viewDidLoad(ParentController& root) override {
        steps.push_back("load");
        // Reuses the root's own set-up of its views, which is why the main button is lit at the
        // end although the plug-in's steps did not run.
        root.setUpViews();
    }
    void viewWillAppear(ParentController&, bool) override { steps.push_back("will"); }
    void viewDidAppear(ParentController&, bool) override { steps.push_back("did"); }
};

TEST_F(RootTest, AProgramCanInstallItsOwnLifeCycle) {
    const auto recording = std::make_shared<RecordingLifeCycle>();
    // Installed for the whole class and so before the root is made. It is taken out right after,
    // so that later tests get the usual steps again.
    ParentController::setLifeCycle(recording);
    makeRoot();
    ParentController::setLifeCycle(nullptr);
    // Each step ran once and in this order, with none of the usual ones in between.
    EXPECT_EQ(recording->steps, (std::vector<std::string>{"load", "will", "did"}));
    EXPECT_FALSE(root->keyboardContainerView.lock()->isHidden());  // only the plug-in hides it
    // The flag belongs to the plug-in's steps, which this life cycle replaces.
    EXPECT_FALSE(root->isLoaded);
    EXPECT_TRUE(root->mainButton.lock()->isSelected());
}
}  // namespace

// The root's pop-overs, shown from the root itself.

TEST_F(RootTest, EveryPopOverOfTheRootDrawsAtItsButton) {
    makeRoot();
    showKeyboardBar();
    const auto emptyShot = driver->screenshot();
    const auto empty = measureContent(*emptyShot);
    // The share of the presented panel's pixels that differ from the root drawn alone.
    const auto panelChange = [&](UIViewController& shown) {
        const auto shot = driver->screenshot();
        const CGRect r = shown.view()->convertTo(shown.view()->bounds(), nullptr);
        long changed = 0, all = 0;
        // The panel's rectangle is in window coordinates and is cut to the picture, so a panel
        // that reaches past the edge does not read outside it. If nothing is left, the share is 0
        // and the check fails instead of dividing by zero.
        for (int y = std::max(0, int(r.minY())); y < std::min(shot->height(), int(r.maxY())); ++y)
            for (int x = std::max(0, int(r.minX())); x < std::min(shot->width(), int(r.maxX())); ++x, ++all)
                if (!sameColour(pixelAt(*shot, x, y), pixelAt(*emptyShot, x, y), 0.02)) ++changed;
        return all ? double(changed) / double(all) : 0;
    };
    // Each segue is paired with a pointer to the root's button member, so one loop can check that
    // the pop-over points at its own button.
    const std::pair<const char*, std::weak_ptr<SynthUIButton> ParentController::*> popovers[] = {
        {"SegueToKeySettingsPopOver", &ParentController::configureKeyboardButton},
        {"SegueToSettingsPopOver", &ParentController::settingsButton},
        {"SegueToVelocityPopOver", &ParentController::velocityButton},
        {"SegueToMod", &ParentController::wheelsButton}};
    std::vector<UIContentMeasure> seen;
    for (const auto& [segue, button] : popovers) {
        root->performSegue(segue, root);
        driver->pump();
        const auto shown = root->presentedViewController();
        ASSERT_TRUE(shown) << segue;
        const auto popover = shown->popoverPresentationController();
        ASSERT_TRUE(popover) << segue;
        EXPECT_EQ(popover->sourceView(), (root.get()->*button).lock()) << segue;
        // The root already covers most of the window: the panel shows as a change, not as coverage.
        const auto shot = measureContent(*driver->screenshot());
        EXPECT_GT(panelChange(*shown), 0.5) << segue;
        // Each picture is compared with all the earlier ones, so a segue that opened the wrong
        // panel would show up as a repeat.
        for (const auto& other : seen) EXPECT_GT(shot.distance(other), 1e-4) << segue;
        seen.push_back(shot);
        if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS"))
            driver->screenshot(std::string(dir) + "/root-" + segue + ".png");
        // The panel is closed before the next segue, as the root presents one controller at a
        // time.
        root->dismiss(false);
        driver->pump();
    }
    root->performSegue("SegueToSave", root);
    driver->pump();
    ASSERT_TRUE(std::dynamic_pointer_cast<PresetSavePopOver>(root->presentedViewController()));
    EXPECT_GT(panelChange(*root->presentedViewController()), 0.5);
    root->dismiss(false);
    driver->pump();

    // The Bluetooth button sits in the top bar: anchored in the root's view, its picker opens
    // centred there without an arrow.
    driver->tap(root->bluetoothButton.lock());
    driver->pump();
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    const auto popover = navigation->popoverPresentationController();
    EXPECT_EQ(popover->sourceView(), root->view());
    EXPECT_EQ(popover->permittedArrowDirections(), UIPopoverArrowDirection(0));
    // The window is 1024 points wide, so its centre is at 512.
    EXPECT_NEAR(popover->sourceRect().midX(), 512, 1);
    EXPECT_GT(measureContent(*driver->screenshot()).distance(empty), 0.005);
}

TEST_F(RootTest, ThePopUpsReportToTheRootOnceAndKeepChangesWithoutAConductor) {
    makeRoot(false);
    root->performSegue("SegueToVelocityPopOver", root);
    driver->pump();
    const auto velocity = std::dynamic_pointer_cast<PopUpVelocityController>(root->presentedViewController());
    ASSERT_TRUE(velocity);
    // The panel reports to the object that popovers() gives out, so calling that object directly
    // below is the same as using the panels.
    EXPECT_EQ(velocity->delegate.lock(), root->popovers());
    velocity->delegate.lock()->velocityTaperDidChange(VelocityTaper::hard);
    EXPECT_DOUBLE_EQ(root->appSettings->velocityTaper, 4.0);
    EXPECT_DOUBLE_EQ(storedSettings()["velocityTaper"].get<double>(), 4.0);
    root->dismiss(false);

    const auto owner = root->popovers();
    owner->pitchBendUpperRangeDidChange(7);
    owner->backgroundAudioDidChange(true);
    // Choosing a channel also switches omni off, as the stored values show.
    owner->midiChannelDidChange(5);
    const auto stored = storedSettings();
    EXPECT_EQ(stored["pitchBendUpperSemitones"], 7);
    EXPECT_EQ(stored["backgroundAudioOn"], true);
    EXPECT_EQ(stored["midiChannel"], 5);
    EXPECT_EQ(stored["omniMode"], false);
    // Handed over later, the conductor takes what was chosen meanwhile.
    root->conductor = conductor;
    root->passConductorToPanes();
    // The conductor was not there when these were chosen; the values reach it from the record.
    EXPECT_FLOAT_EQ(conductor->pitchBendUpperSemitones, 7);
    EXPECT_DOUBLE_EQ(conductor->velocityTaper, 4.0);
    EXPECT_EQ(conductor->midiChannelIn, 5);
    EXPECT_FALSE(conductor->omniMode);
}

// The screen against a rendering thread.

TEST_F(RootTest, ScriptedKeysKnobsAndPadsNeverStallOrAllocateTheRenderThread) {
    makeRoot();
    showKeyboardBar();
    startRendering(256);
    render(0.1, 256);  // resources made before the render thread takes over

    std::atomic<bool> done{false};
    std::atomic<std::size_t> renderAllocations{0}, cycles{0};
    std::atomic<float> loudest{0};
    std::thread renderer([&] {
        // Made inside the thread, around the whole loop, so that it counts what this thread
        // allocates while it renders.
        AllocationCounter counter;
        while (!done.load()) {
            engine->renderOffline(256, *buffer);
            // The loudest sample of the left channel is kept across all cycles; it proves at the
            // end that the keys were heard and the thread did not just render silence.
            float p = 0;
            for (AVAudioFrameCount i = 0; i < 256; ++i) p = std::max(p, std::abs(buffer->floatChannelData()[0][i]));
            if (p > loudest.load()) loudest = p;
            cycles.fetch_add(1);
        }
        // Stored when the loop has ended, so it may be read only after the join.
        renderAllocations = counter.count();
    });

    const auto keyboard = root->keyboardView.lock();
    const CGRect k = keyboard->convertTo(keyboard->bounds(), nullptr);
    const auto knob = root->mainController()->mainVolumeKnob.lock();
    const CGPoint c = driver->centre(knob);
    const auto mod = root->modWheelPad.lock();
    const CGRect m = mod->convertTo(mod->bounds(), nullptr);
    for (int i = 0; i < 12; ++i) {
        // The twelve touches run from 10 to 87 percent of the keyboard's width, near its lower
        // edge.
        const CGPoint key{k.minX() + k.width() * (0.1 + 0.07 * i), k.maxY() - 10};
        driver->down(key, 1);
        // Up and down take turns, so the knob keeps moving instead of stopping at one end of its
        // range. The second finger lets the key stay down meanwhile.
        driver->drag(c, {c.x, c.y + (i % 2 ? 30.0 : -30.0)}, 4, 2);
        // The end point goes through the top, a quarter, a half and three quarters of the pad's
        // height.
        driver->drag({m.midX(), m.maxY() - 2}, {m.midX(), m.minY() + m.height() * (i % 4) / 4}, 4, 3);
        driver->advance(0.02);
        driver->up(key, 1);
    }

    // While a knob's change is being shown (its notice runs under the conductor's control lock),
    // the render thread goes on.
    bool rendered = false;
    auto token = LocalNotificationCenter::shared().center.addObserver(
        BaseParameter(BaseParameter::mainVolume).identifier(), &conductor->uid, [&](const NSNotification&) {
            const std::size_t from = cycles.load();
            // Waits inside the notice until 20 more cycles have been rendered, for at most 5000
            // times 2 milliseconds, which is 10 seconds. If the render thread waited for the
            // control lock, the count would stand still and the flag would stay false.
            for (int i = 0; i < 5000 && !rendered; ++i) {
                rendered = cycles.load() >= from + 20;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    driver->drag(c, {c.x, c.y - 40}, 4, 2);
    // The observer refers to variables of this test, so it is removed before they go out of scope.
    LocalNotificationCenter::shared().center.removeObserver(token);
    EXPECT_TRUE(rendered);

    // The renderer is stopped and joined first; its allocation count is written as its last step.
    done = true;
    renderer.join();
    EXPECT_EQ(renderAllocations.load(), 0u);
    EXPECT_GT(loudest.load(), 0.01f) << "the keys played while the thread rendered";
}
