/*
 * Drives the root screen's pop-overs with simulated touches on a bare host screen and checks both
 * directions: what a destination shows when it opens, and what the owner does with a change made
 * in it. The fixture builds the host from a storyboard of its own and hangs one RootPopoverOwner
 * on the host's context as weak delegates. A test then sets state on the conductor or keyboard,
 * opens a segue, taps, and reads the results back. The conductor and the presets manager are
 * absent until a test makes them, so the behaviour without them can be tested as well.
 */
#include "tessaline/screens/RootPopovers.hpp"

#include "tessaline/screens/RootSegues.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "brindle/internals/BRSettings.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "tessaline/screens/Deliverable.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/screens/InfoController.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// Stands in for the root screen: the pop-over buttons, a keyboard, and the segue preparation.
class HostController : public UIViewController {
public:
    // Filled from two sides: the storyboard's view builder sets the buttons and the keyboard, the
    // fixture sets the delegates and the conductor. The delegates are weak, so something else must
    // keep the owner alive. presetDelegate stays empty in these tests.
    RootSegueContext context;
    std::shared_ptr<UIView> saveButton;
    // The context is read again at each segue, so a change to the conductor or keyboard shows the
    // next time a pop-over opens, not in one already open.
    void prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>&) override {
        prepareRootPopover(context, segue);
    }
};

// Looks the anchor up when a segue runs, because the buttons don't exist until the host's view is
// built. The root must be a HostController, since the cast is unchecked. An unknown segue gives
// null.
std::shared_ptr<UIView> hostButton(UIViewController& host, const std::string& segue) {
    auto& c = static_cast<HostController&>(host).context;
    if (segue == "SegueToKeySettingsPopOver") return c.configureKeyboardButton;
    if (segue == "SegueToSettingsPopOver") return c.settingsButton;
    if (segue == "SegueToVelocityPopOver") return c.velocityButton;
    if (segue == "SegueToMod") return c.wheelsButton;
    if (segue == "SegueToSave") return static_cast<HostController&>(host).saveButton;
    return nullptr;
}

void registerHostStoryboard() {
    // The registry outlives a single test while SetUp runs for each one, so later calls stop here.
    if (UIStoryboard::isRegistered("PopUpHost")) return;
    UIStoryboardScene host;
    host.identifier = "Host";
    host.makeController = [](const NSCoder&) { return std::make_shared<HostController>(); };
    host.buildView = [](UIViewController& vc) {
        auto& c = static_cast<HostController&>(vc).context;
        vc.view()->setFrame({0, 0, 1024, 768});
        // Buttons are 80 wide and 40 high at y 500, clear of the keyboard that starts at y 600.
        // Their distinct x positions let the arrow check tell one anchor from another.
        auto button = [&](CGFloat x) {
            auto b = std::make_shared<UIView>(CGRect{x, 500, 80, 40});
            vc.view()->addSubview(b);
            return b;
        };
        c.configureKeyboardButton = button(20);
        c.settingsButton = button(120);
        c.velocityButton = button(220);
        c.wheelsButton = button(320);
        static_cast<HostController&>(vc).saveButton = button(420);
        c.keyboard = std::make_shared<SynthKeyboard>(CGRect{0, 600, 1024, 168});
        vc.view()->addSubview(c.keyboard);
    };
    // The root screen's segues: pop-overs at their buttons, the welcome as a sheet.
    const std::pair<const char*, const char*> popovers[] = {
        {"SegueToSave", "PresetSavePopOver"},
        {"SegueToKeySettingsPopOver", "PopUpKeySettingsController"},
        {"SegueToSettingsPopOver", "PopUpMIDIController"},
        {"SegueToVelocityPopOver", "PopUpVelocityController"},
        {"SegueToMod", "PopUpMODController"}};
    for (const auto& [id, scene] : popovers) {
        UIStoryboardSegueTemplate t{id, scene, UIStoryboardSegue::Kind::popover};
        // The lambda outlives this loop, so it keeps its own string copy of the segue's name.
        t.anchor = [segue = std::string(id)](UIViewController& root) { return hostButton(root, segue); };
        host.segues.push_back(t);
    }
    // Carries no anchor, since a sheet isn't tied to a button, and prepareRootPopover leaves this
    // segue alone.
    host.segues.push_back({"SegueToIntro", "IntroController", UIStoryboardSegue::Kind::presentModally,
                           UIModalPresentationStyle::formSheet});
    // The braces copy host into the definition, so its segues and builders must be complete by
    // now; a later push_back on host would be lost.
    UIStoryboardDefinition def{"PopUpHost", "Host", {host}};
    for (auto& s : rootPopOverScenes()) def.scenes.push_back(std::move(s));
    UIStoryboard::registerStoryboard(def);
}

class RootPopoversTest : public InstrumentTest {
protected:
    // Order matters: the factory banks are written before a test can create a presets manager, and
    // the storyboard is registered before the host is instantiated from it.
    void SetUp() override {
        InstrumentTest::SetUp();
        writeFactoryBanks(*assets);
        registerHostStoryboard();
        driver = std::make_unique<UITestDriver>(CGSize{1024, 768});
        host = std::static_pointer_cast<HostController>(UIStoryboard::named("PopUpHost")->instantiateViewController("Host"));
        // The hooks capture the fixture and read its members when called. A conductor, knob or
        // manager created later in a test therefore reaches the owner without rebuilding it.
        owner = std::make_shared<RootPopoverOwner>(RootPopoverOwner::Hooks{
            [this] { return conductor; }, [this] { return host->context.keyboard; }, [this] { return knobs; },
            [this] { ++saves; }, [this] { return manager; }});
        auto& c = host->context;
        // The context holds the owner weakly, under four of its protocols. The fixture's own
        // shared pointer is what keeps it alive for the whole test.
        c.keySettingsDelegate = owner;
        c.midiSettingsDelegate = owner;
        c.velocityDelegate = owner;
        c.modWheelDelegate = owner;
        driver->show(host);
        // This setting is shared by the whole process, so a length stored by an earlier test would
        // otherwise decide the first selected segment. Raw 7 is segment 2.
        BRSettings::setBufferLength(BRSettings::BufferLength::fromRaw(7).value());
    }
    void TearDown() override {
        // The deliverable and the idle timer are global too. Resetting them here rather than in
        // the test body also covers a test that stops early at a failed ASSERT.
        setCurrentDeliverable(Deliverable::extension);
        UIApplication::shared().setIdleTimerDisabled(false);
        // The driver shows the host, so it goes first, and the base fixture is torn down last.
        driver.reset();
        host.reset();
        InstrumentTest::TearDown();
    }
    void withConductor() {
        makeConductor();
        // Two readers need the conductor: the owner takes it from the fixture through its hook,
        // the segue preparation from the host's context. Without this line a pop-over would open
        // with defaults while its changes still reached the conductor.
        host->context.conductor = conductor;
    }
    template <class C>
    std::shared_ptr<C> open(const std::string& segue) {
        // The pump lets the presentation finish before the result is read. A destination of
        // another class than C gives null. Callers dismiss the previous pop-over first, so that
        // the host is free to present again.
        host->performSegue(segue, host);
        driver->pump();
        return std::dynamic_pointer_cast<C>(host->presentedViewController());
    }
    std::shared_ptr<UIAlertController> alert() const {
        // Null when nothing is presented or when the topmost screen is a pop-up rather than an
        // alert.
        return std::dynamic_pointer_cast<UIAlertController>(driver->presented());
    }
    // "title | message | buttons" of the alert on top, closed with its first button; "" without.
    std::string takeAlert() {
        auto a = alert();
        if (!a) return "";
        // An alert with one button reads "Title | Message | Ok"; further buttons follow, separated
        // by spaces, as in "Cancel Okay!".
        std::string text = a->title() + " | " + a->message() + " |";
        for (const auto& action : a->actions()) text += " " + action->title();
        // The text is gathered before this, as the action closes the alert. On a question whose
        // first button is Cancel, this answers Cancel.
        a->triggerAction(a->actions().front()->title());
        driver->pump();
        return text;
    }
    void tapSegment(const std::shared_ptr<UISegmentedControl>& s, long index) {
        // Taps are given in window coordinates, so the segment's middle is converted out of the
        // control. A real touch runs the control's own change handling, and with it the delegate
        // call.
        const CGRect r = s->convertTo(s->rectForSegment(index), nullptr);
        driver->tap({r.midX(), r.midY()});
    }
    void tapStepper(const std::shared_ptr<Stepper>& s, bool plus) {
        // The points lie in the stepper's own coordinates: x 88 hits the plus side, x 18 the minus
        // side.
        driver->tap(s->convertTo(CGPoint{plus ? 88.0 : 18.0, 18}, nullptr));
    }
    static std::string hex(const UIColor& c) {
        char t[32];
        const auto g = c.cgColor();
        // Gives decimal components, not hexadecimal. Adding 0.5 before the cast rounds to the
        // nearest step, so a component stored as 17/255 reads 17 even if the product falls
        // slightly below it. Alpha keeps two decimals: "17,17,17,1.00".
        std::snprintf(t, sizeof t, "%d,%d,%d,%.2f", int(g.red * 255 + 0.5), int(g.green * 255 + 0.5),
                      int(g.blue * 255 + 0.5), g.alpha);
        return t;
    }

    ContainerFixture container;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<HostController> host;
    std::shared_ptr<RootPopoverOwner> owner;
    // Null unless a test creates one, and the owner's hook then returns null as well.
    std::shared_ptr<PresetsManager> manager;
    std::vector<std::shared_ptr<MIDIKnob>> knobs;
    // Counts the owner's calls to saveAppSettings. The framework builds a new fixture object for
    // each test, so it starts at 0.
    int saves = 0;
};
}  // namespace

TEST_F(RootPopoversTest, EachSegueIsFilledSizedColouredAndAnchored) {
    withConductor();
    // With omni on, the stored channel would be hidden from the settings pop-up.
    conductor->omniMode = false;
    // Stored from 0 and shown from 1, so 4 must appear as channel 5.
    conductor->midiChannelIn = 4;
    conductor->pitchBendUpperSemitones = 7;
    // The downward range is stored as a positive count of semitones, while its stepper runs below
    // zero: 12 here becomes -12 there.
    conductor->pitchBendLowerSemitones = 12;
    conductor->setModwheelDest(ModwheelDestination::layer2Volume);
    auto& keyboard = *host->context.keyboard;
    // Octave counts start at 1 and segments at 0, so 3 octaves select segment 2. The label mode is
    // used as the index unchanged.
    keyboard.octaveCount = 3;
    keyboard.labelMode = 2;
    keyboard.velocitySetting = KeyboardVelocitySetting::normal;

    struct Row {
        const char* segue;
        CGSize size;
        const char* colour;
        std::shared_ptr<UIView> anchor;
    };
    const auto& c = host->context;
    const Row rows[] = {{"SegueToKeySettingsPopOver", {410, 408}, "17,17,17,1.00", c.configureKeyboardButton},
                        {"SegueToSettingsPopOver", {660, 330}, "17,17,17,1.00", c.settingsButton},
                        {"SegueToVelocityPopOver", {340, 330}, "17,17,17,1.00", c.velocityButton},
                        {"SegueToMod", {380, 340}, "40,40,40,1.00", c.wheelsButton}};
    for (const auto& row : rows) {
        auto shown = open<UIViewController>(row.segue);
        ASSERT_TRUE(shown) << row.segue;
        EXPECT_EQ(shown->preferredContentSize(), row.size) << row.segue;
        const auto popover = shown->popoverPresentationController();
        EXPECT_EQ(hex(popover->backgroundColor().value()), row.colour) << row.segue;
        EXPECT_EQ(popover->sourceView(), row.anchor) << row.segue;
        // The source rectangle is in the anchor's own coordinates, {0, 0, 80, 40}, not at the
        // button's place in the window.
        EXPECT_EQ(popover->sourceRect(), row.anchor->bounds()) << row.segue;
        // Opens at its button: the arrow's tip touches the button's edge.
        const CGRect button = row.anchor->convertTo(row.anchor->bounds(), nullptr);
        // For the first button, x 20 plus half of its width 80 puts the arrow's tip at 60, give or
        // take 1.
        EXPECT_NEAR(popover->placeIn(driver->window()->bounds(), row.size).arrowTip.x, button.midX(), 1) << row.segue;
        // One branch runs for each row: the class of the destination picks the values to compare
        // with those set at the top of the test.
        if (auto key = std::dynamic_pointer_cast<PopUpKeySettingsController>(shown)) {
            EXPECT_EQ(key->octaveRangeSegment.lock()->selectedSegmentIndex(), 2);
            EXPECT_EQ(key->labelModeSegment.lock()->selectedSegmentIndex(), 2);
            EXPECT_FALSE(key->darkMode);
        } else if (auto midi = std::dynamic_pointer_cast<PopUpMIDIController>(shown)) {
            EXPECT_EQ(midi->userChannelIn, 5);
            EXPECT_EQ(midi->channelLabel.lock()->text(), "MIDI Channel In: 5");
        } else if (auto velocity = std::dynamic_pointer_cast<PopUpVelocityController>(shown)) {
            EXPECT_EQ(velocity->velocitySegment.lock()->selectedSegmentIndex(), 1);
            // The taper was not set above, so this is the conductor's initial one, which opens as
            // normal.
            EXPECT_EQ(velocity->velocityTaperSegment.lock()->selectedSegmentIndex(), 1);
        } else if (auto mod = std::dynamic_pointer_cast<PopUpMODController>(shown)) {
            EXPECT_EQ(mod->modWheelSegment.lock()->selectedSegmentIndex(), 2);
            EXPECT_EQ(mod->bendUpperRangeStepper.lock()->value(), 7);
            EXPECT_EQ(mod->bendLowerRangeStepper.lock()->value(), -12);
        }
        // Frees the host for the next row's segue.
        host->dismiss(false);
    }

    // In omni mode the settings pop-up gets −1 whatever the channel: it shows omni.
    conductor->omniMode = true;
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    // The same shift by one applies as for a channel: -1 becomes stepper value 0, although channel
    // 4 is still stored.
    EXPECT_EQ(midi->channelStepper.lock()->value(), 0);
    EXPECT_EQ(midi->channelLabel.lock()->text(), "MIDI Channel In: Omni");
    host->dismiss(false);

    // The save pop-over: the current preset's name, on a transparent background.
    auto save = open<PresetSavePopOver>("SegueToSave");
    ASSERT_TRUE(save);
    // No preset has been chosen yet, so this is the name of the one a fresh conductor starts with.
    EXPECT_EQ(save->presetName, std::optional<std::string>("New Preset"));
    EXPECT_EQ(hex(save->popoverPresentationController()->backgroundColor().value()), "34,34,34,0.00");
    host->dismiss(false);
    auto preset = fixturePreset("Warm Pad", "00000000-0000-4000-8000-000000000001");
    conductor->setCurrentPreset(preset);
    // Opened anew because the name is handed over at the segue.
    save = open<PresetSavePopOver>("SegueToSave");
    EXPECT_EQ(save->presetName, std::optional<std::string>("Warm Pad"));
}

// withConductor is not called, so both the context and the owner's hook give null. The delegates
// are still set.
TEST_F(RootPopoversTest, WithoutAConductorThePopUpsShowDefaults) {
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    ASSERT_TRUE(midi);
    EXPECT_EQ(midi->delegate.lock(), owner);
    EXPECT_EQ(midi->preferredContentSize(), (CGSize{660, 330})) << "the scene's own";
    // No colour is set without a conductor, unlike the dark grey that the same segue gets with
    // one.
    EXPECT_FALSE(midi->popoverPresentationController()->backgroundColor());
    host->dismiss(false);

    auto mod = open<PopUpMODController>("SegueToMod");
    // The pop-up's own starting values: destination 0 and a bend of two semitones each way.
    EXPECT_EQ(mod->modWheelDestination, 0);
    EXPECT_EQ(mod->bendUpperRangeStepper.lock()->value(), 2);
    EXPECT_EQ(mod->bendLowerRangeStepper.lock()->value(), -2);
    host->dismiss(false);

    auto velocity = open<PopUpVelocityController>("SegueToVelocityPopOver");
    EXPECT_EQ(velocity->velocityTaperSetting, VelocityTaper::normal);
    // The owner has no conductor to give the taper to, but must still save and must not stop at
    // the null.
    tapSegment(velocity->velocityTaperSegment.lock(), 2);
    EXPECT_EQ(saves, 1) << "stored without a taper to change";
}

TEST_F(RootPopoversTest, TheTaperOpensOnTheNearestCase) {
    withConductor();
    // Distance is measured on the plain number, not on its ratio. 2.5 lies 1.5 from both 1.0 and
    // 4.0, and the tie goes to normal; 3.0 is 2 from 1.0 but 1 from 4.0, so it opens as hard.
    const std::pair<double, VelocityTaper> cases[] = {
        {1.0, VelocityTaper::normal}, {4.0, VelocityTaper::hard},   {0.4, VelocityTaper::soft},
        {0.7, VelocityTaper::soft},   {2.5, VelocityTaper::normal}, {3.0, VelocityTaper::hard}};
    for (const auto& [g, expected] : cases) {
        conductor->velocityTaper = g;
        auto v = open<PopUpVelocityController>("SegueToVelocityPopOver");
        EXPECT_EQ(v->velocityTaperSetting, expected) << g;
        // The case's raw value doubles as its segment index, so reordering the segments would
        // change what a choice means.
        EXPECT_EQ(v->velocityTaperSegment.lock()->selectedSegmentIndex(), expected.rawValue()) << g;
        host->dismiss(false);
    }
}

TEST_F(RootPopoversTest, VelocityChoicesReachTheKeyboardAndTheConductor) {
    withConductor();
    auto v = open<PopUpVelocityController>("SegueToVelocityPopOver");
    EXPECT_EQ(v->velocityDescriptionLabel.lock()->text(),
              "Keyboard will play the same velocity when you tap it different places");
    // Segment 2 is the inverted setting. The owner writes it to the keyboard while the pop-up
    // changes its own description.
    tapSegment(v->velocitySegment.lock(), 2);
    EXPECT_EQ(host->context.keyboard->velocitySetting, KeyboardVelocitySetting::inverted);
    EXPECT_EQ(v->velocityDescriptionLabel.lock()->text(),
              "Keyboard will trigger higher velocities the further UP you tap on a key");
    EXPECT_EQ(saves, 1);
    // Segments 0 and 2 stand for the exponents 0.4 and 4.0 in the conductor. Each tap saves once,
    // which brings the count from 1 to 3.
    tapSegment(v->velocityTaperSegment.lock(), 0);
    EXPECT_DOUBLE_EQ(conductor->velocityTaper.load(), 0.4);
    tapSegment(v->velocityTaperSegment.lock(), 2);
    EXPECT_DOUBLE_EQ(conductor->velocityTaper.load(), 4.0);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(v->velocitySegment.lock()->titleFont()->pointSize(), 16);

    // Without a delegate only the pop-up's own display changes.
    v->delegate.reset();
    tapSegment(v->velocitySegment.lock(), 1);
    EXPECT_EQ(v->velocityDescriptionLabel.lock()->text(),
              "Keyboard will trigger higher velocities the further DOWN you tap on a key");
    EXPECT_EQ(host->context.keyboard->velocitySetting, KeyboardVelocitySetting::inverted);
    EXPECT_EQ(saves, 3);
}

TEST_F(RootPopoversTest, ChannelStepsSendTheChannelLessOne) {
    withConductor();
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    const auto stepper = midi->channelStepper.lock();
    // The stepper goes from 0 to 1 and the owner receives 1 - 1 = 0, a real channel, so omni is
    // switched off.
    tapStepper(stepper, true);  // omni → 1
    EXPECT_EQ(midi->channelLabel.lock()->text(), "MIDI Channel In: 1");
    EXPECT_FALSE(conductor->omniMode.load());
    EXPECT_EQ(conductor->midiChannelIn.load(), 0);
    // Back at 0 the owner receives -1. That turns omni on and must not be stored as a channel, so
    // midiChannelIn keeps 0.
    tapStepper(stepper, false);  // 1 → omni
    EXPECT_TRUE(conductor->omniMode.load());
    EXPECT_EQ(conductor->midiChannelIn.load(), 0);
    EXPECT_EQ(midi->channelLabel.lock()->text(), "MIDI Channel In: Omni");
    // Jumps close to the upper end without fifteen taps; the tap after it moves to 16 and sends
    // 15.
    stepper->setValue(15);
    tapStepper(stepper, true);
    EXPECT_EQ(conductor->midiChannelIn.load(), 15);
    // The running instrument holds its own copy of the channel, which must follow the conductor's.
    EXPECT_EQ(conductor->instrument->core->channel, 15);
    const int before = saves;
    tapStepper(stepper, true);  // stays at 16 and tells the owner again
    EXPECT_EQ(stepper->value(), 16);
    EXPECT_EQ(conductor->midiChannelIn.load(), 15);
    EXPECT_EQ(saves, before + 1);
}

TEST_F(RootPopoversTest, BufferSegmentsSetTheLengthAndAFailingSessionIsLogged) {
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    const auto segments = midi->bufferSizeSegmentedControl.lock();
    // The segment index is the raw length less 5, and the length is two to the raw power: 7 means
    // 128 samples and segment 2.
    EXPECT_EQ(segments->selectedSegmentIndex(), 2) << "raw 7 shows as segment 2";
    // Segment 4 gives raw 4 + 5 = 9, which is 512 samples.
    tapSegment(segments, 4);
    EXPECT_EQ(BRSettings::bufferLength().rawValue(), 9);
    EXPECT_EQ(saves, 1);
    {
        OSLogCapture log;
        // Makes the audio session refuse the new duration. The choice must be stored regardless,
        // so raw 7 is expected although the call fails.
        AVAudioSession::sharedInstance()->failCall("setPreferredIOBufferDuration", NSError("test", 7));
        tapSegment(segments, 2);
        EXPECT_EQ(BRSettings::bufferLength().rawValue(), 7);
        EXPECT_EQ(saves, 2) << "told after a failure too";
        const auto lines = log.messages();
        // Two lines are logged for one failure, first the duration asked for and then the error.
        // 128 samples at 44100 Hz are 0.0029025 seconds. The size is asserted before the lines are
        // indexed.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("BRSettings Error: Cannot set Preferred IOBufferDuration to 0.0029024943310657597 ( = "
                                "128 samples)"),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[1].find("BRSettings Error: Error Domain=test Code=7"), std::string::npos) << lines[1];
    }
    BRSettings::setBufferLength(BRSettings::BufferLength::fromRaw(5).value());
    // The length was changed behind the open pop-up, which reads it again when it is about to
    // appear: raw 5 selects segment 0.
    midi->viewWillAppear(false);
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
}

// A JACK server sets the period itself: the segments show the one that runs and the label says who
// sets it; a choice is kept for a device that takes it while the display stays with the server.
TEST_F(RootPopoversTest, BufferSegmentsShowThePeriodOfAServerThatSetsIt) {
    const auto session = AVAudioSession::sharedInstance();
    session->setHardwareSampleRate(48000);
    // 256 is two to the eighth, so segment 8 - 5 = 3 is expected. The stored raw 7 would select
    // segment 2, which shows that the running period wins.
    session->setHardwareIOBufferDuration(256 / 48000.0);
    session->setIOBufferDurationSetByServer(true);
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    const auto segments = midi->bufferSizeSegmentedControl.lock();
    const auto label = midi->bufferSizeLabel.lock();
    ASSERT_TRUE(segments && label);
    EXPECT_EQ(segments->selectedSegmentIndex(), 3);
    EXPECT_EQ(label->text(), "Buffer Size: 256, set by the server");
    tapSegment(segments, 1);
    // Segment 1 stores raw 6. The stored choice and the displayed period now differ on purpose.
    EXPECT_EQ(BRSettings::bufferLength().rawValue(), 6) << "64 kept";
    EXPECT_EQ(segments->selectedSegmentIndex(), 3);
    EXPECT_EQ(label->text(), "Buffer Size: 256, set by the server");
    // 2048 is two to the eleventh, which would give index 6, so the control must show no selection
    // while the label still names the number.
    session->setHardwareIOBufferDuration(2048 / 48000.0);  // no segment of its own
    midi->viewWillAppear(false);
    EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControl::noSegment);
    EXPECT_EQ(label->text(), "Buffer Size: 2048, set by the server");
    // A device that takes the preference: the stored choice again.
    session->setIOBufferDurationSetByServer(false);
    // Removes the fixed period, so the raw 6 stored by the tap above decides again and selects
    // segment 1.
    session->setHardwareIOBufferDuration(std::nullopt);
    midi->viewWillAppear(false);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(label->text(), "Buffer Size (samples)");
}

TEST_F(RootPopoversTest, TheAlertsOfBothProgramsAlsoWithoutADelegate) {
    withConductor();
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    const auto sleep = midi->sleepToggle.lock();
    const auto background = midi->backgroundAudioToggle.lock();

    // The plug-in: every sleep tap says it is the standalone program's.
    const std::string pluginOnly = "Don't Sleep Mode | This mode is only available in stand alone mode. | Ok";
    driver->tap(sleep);
    EXPECT_EQ(takeAlert(), pluginOnly);
    // The second tap switches the toggle back, and the message must come in that direction too.
    driver->tap(sleep);
    EXPECT_EQ(takeAlert(), pluginOnly);
    EXPECT_FALSE(UIApplication::shared().isIdleTimerDisabled());

    // Background audio: the warning comes only when switched on, before the owner hears it.
    driver->tap(background);
    // Checked while the alert is still open: the setting takes effect without waiting for Ok.
    EXPECT_TRUE(conductor->backgroundAudioEnabled.load());
    EXPECT_EQ(takeAlert(),
              "Important | Background audio will drain the battery faster. Please turn off when not in use. | Ok");
    driver->tap(background);
    EXPECT_EQ(takeAlert(), "");
    EXPECT_FALSE(conductor->backgroundAudioEnabled.load());
    host->dismiss(false);

    // The standalone program keeps the screen awake and hides the background toggle meanwhile.
    setCurrentDeliverable(Deliverable::standalone);
    // Set directly on the conductor to prove that the toggle opens in the stored state.
    conductor->backgroundAudioEnabled = true;
    midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    EXPECT_TRUE(midi->backgroundAudioToggle.lock()->isOn);
    driver->tap(midi->sleepToggle.lock());
    EXPECT_TRUE(UIApplication::shared().isIdleTimerDisabled());
    EXPECT_EQ(midi->energyLabel.lock()->alpha(), 0);
    EXPECT_EQ(midi->backgroundAudioToggle.lock()->alpha(), 0);
    EXPECT_EQ(takeAlert(),
              "Don't Sleep Mode | This mode is great for playing live. Background audio will also stay on. Note: It "
              "will use more power and could drain your battery faster | Ok");
    driver->tap(midi->sleepToggle.lock());
    EXPECT_EQ(takeAlert(), "");
    EXPECT_FALSE(UIApplication::shared().isIdleTimerDisabled());
    EXPECT_EQ(midi->energyLabel.lock()->alpha(), 1);

    // Without a delegate the reset alert still shows.
    midi->delegate.reset();
    driver->tap(midi->resetButton.lock());
    EXPECT_EQ(takeAlert(), "MIDI Learn Reset | All MIDI learn knob assignments have been removed. | Ok");
    // The button springs back after a tap, so it is ready for another one rather than staying lit.
    EXPECT_EQ(midi->resetButton.lock()->value(), 0);
    EXPECT_FALSE(midi->resetButton.lock()->isSelected());
}

TEST_F(RootPopoversTest, RestoringSaysRestoredOnlyWhenItWas) {
    // Created here, after SetUp has written the factory banks, so that it can load them. The owner
    // finds it through its hook.
    manager = std::make_shared<PresetsManager>();
    const auto beta = std::find_if(manager->banksLoaded.begin(), manager->banksLoaded.end(),
                                   [](const PresetBank& b) { return b.name == "Beta"; });
    ASSERT_NE(beta, manager->banksLoaded.end());
    // Removing a factory bank gives the restore something visible to bring back. The bank is
    // searched for again afterwards, as this iterator may not survive the removal.
    manager->deleteBank(*beta);
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    const auto restore = midi->restoreFactoryPresets.lock();
    const std::string question =
        "Restore Presets | Are you sure you want to restore the Factory Presets? Note: This will not overwrite your "
        "custom created/named presets | Cancel Okay! \U0001F44D\U0001F3FC";
    // Started before the first tap so that it catches both answers, the cancelled one and the
    // confirmed one.
    OSLogCapture log;
    driver->tap(restore);
    EXPECT_EQ(restore->value(), 0);
    EXPECT_EQ(takeAlert(), question);  // Cancel
    EXPECT_EQ(alert(), nullptr);
    driver->tap(restore);
    // Triggered by title, because takeAlert would press the first button, which is Cancel.
    alert()->triggerAction("Okay! \U0001F44D\U0001F3FC");
    driver->pump();
    EXPECT_EQ(takeAlert(), "Presets Restored | The factory presets have been restored to their original settings. | Ok");
    EXPECT_TRUE(std::any_of(manager->banksLoaded.begin(), manager->banksLoaded.end(),
                            [](const PresetBank& b) { return b.name == "Beta"; }));
    const auto lines = log.messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("User canceled"), std::string::npos);
    EXPECT_NE(lines[1].find("reset presets"), std::string::npos);

    // Nothing restored (no delegate, or no factory banks) is not reported as restored.
    midi->delegate.reset();
    // With no delegate there is no result from resetPresets, and that must count as not restored.
    driver->tap(restore);
    alert()->triggerAction("Okay! \U0001F44D\U0001F3FC");
    driver->pump();
    EXPECT_EQ(takeAlert(), "Presets Not Restored | The factory presets could not be restored. | Ok");
}

TEST_F(RootPopoversTest, AnUntickedInputNoLongerReachesTheConductor) {
    withConductor();
    // Without this registration the injected packets would not reach the conductor, and the empty
    // result further down would prove nothing.
    BRManager::midi()->addListener(conductor);
    const auto keys = MIDIServer::shared().addSource("Keys");
    // The source was added just now, so the conductor has to look again before it lists and opens
    // it.
    conductor->refreshMIDIInputs();
    recordEvents();
    auto send = [&] {
        MIDIPacketListBuffer packets;
        // A note-on for the first channel: note 60, velocity 100. The flush delivers it before the
        // caller counts events.
        packets.add(0, {0x90, 60, 100});
        MIDIServer::shared().inject(keys, packets.list());
        MIDIServer::shared().flush();
    };
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    const auto table = midi->inputTable.lock();
    ASSERT_EQ(table->numberOfRows(0), 1);
    auto cell = std::dynamic_pointer_cast<MIDICell>(table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cellLabel.lock()->text(), "Keys");
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::checkmark);
    send();
    // One note-on leaves the conductor as two events; this is the reference for the closed and
    // reopened input below.
    EXPECT_EQ(sentEvents().size(), 2u);

    driver->tap(cell);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // Fetched again because the tap may have made the table supply a different cell for the row.
    cell = std::dynamic_pointer_cast<MIDICell>(table->cellForRow({0, 0}));
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::none);
    EXPECT_FALSE(conductor->midiInputs().at(0).isOpen);
    // Restarts the recording, so the two events of the first note don't hide a leak through the
    // closed input.
    recordEvents();
    send();
    conductor->refreshMIDIInputs();  // a refresh leaves it closed
    send();
    EXPECT_TRUE(sentEvents().empty());

    driver->tap(cell);
    EXPECT_TRUE(conductor->midiInputs().at(0).isOpen);
    send();
    // Still counted from the second recording: the two notes sent while closed added nothing, and
    // this one adds its two.
    EXPECT_EQ(sentEvents().size(), 2u);
}

TEST_F(RootPopoversTest, ResettingMIDILearnClearsEveryKnob) {
    withConductor();
    for (auto p : {BaseParameter::filterCutoff, BaseParameter::attack}) {
        auto knob = std::make_shared<MIDIKnob>();
        // Shares ownership of the conductor while pointing at a control inside it, so the knob
        // can't outlive the object its parameter lives in.
        knob->setParameter(std::shared_ptr<InstrumentParameter>(conductor, &conductor->control(p)));
        knob->setMidiCC(74);
        // The assignment exists twice, on the knob and in the parameter's own list, here with a
        // second controller. A reset that cleared one side would leave the other active.
        conductor->setMIDIControllers(p, {74, 20});
        knobs.push_back(knob);
    }
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    driver->tap(midi->resetButton.lock());
    for (const auto& knob : knobs) {
        // Controller numbers end at 127, so 255 can't match an incoming one and marks the knob as
        // unassigned.
        EXPECT_EQ(knob->midiCC(), 255);
        EXPECT_TRUE(knob->parameter()->midiControllers.empty());
        EXPECT_EQ(hex(knob->hotspotView->backgroundColor().value()), "222,232,234,0.20");
    }
    // One save covers the whole reset, however many knobs were cleared.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(takeAlert(), "MIDI Learn Reset | All MIDI learn knob assignments have been removed. | Ok");
}

TEST_F(RootPopoversTest, KeySettingsGoToTheKeyboardAndAreStored) {
    auto& keyboard = *host->context.keyboard;
    keyboard.octaveCount = 2;
    keyboard.labelMode = 1;
    auto key = open<PopUpKeySettingsController>("SegueToKeySettingsPopOver");
    EXPECT_EQ(key->octaveRangeSegment.lock()->selectedSegmentIndex(), 1);
    EXPECT_EQ(key->labelModeSegment.lock()->selectedSegmentIndex(), 1);
    EXPECT_EQ(key->keyboardModeSegment.lock()->selectedSegmentIndex(), 0);
    // One delegate call carries all three settings, so changing the mode also sends the other two
    // again. They must arrive unchanged: segment 1 goes back as 2 octaves.
    tapSegment(key->keyboardModeSegment.lock(), 1);
    EXPECT_TRUE(keyboard.darkMode);
    EXPECT_EQ(keyboard.octaveCount, 2);
    EXPECT_EQ(keyboard.labelMode, 1);
    EXPECT_EQ(saves, 1);
    // Compares the pictures inside the images, as two image objects may wrap the same one.
    EXPECT_EQ(key->keyboardImage.lock()->image()->cgImage(), UIImage::named(PopUpKeySettingsController::darkPicture)->cgImage());
    // Segment 3 stands for 3 + 1 = 4 octaves.
    tapSegment(key->octaveRangeSegment.lock(), 3);
    tapSegment(key->labelModeSegment.lock(), 0);
    EXPECT_EQ(keyboard.octaveCount, 4);
    EXPECT_EQ(keyboard.labelMode, 0);
    EXPECT_EQ(saves, 3);
    host->dismiss(false);

    // Opened dark, it shows the dark picture.
    key = open<PopUpKeySettingsController>("SegueToKeySettingsPopOver");
    EXPECT_EQ(key->keyboardModeSegment.lock()->selectedSegmentIndex(), 1);
    EXPECT_EQ(key->keyboardImage.lock()->image()->cgImage(), UIImage::named(PopUpKeySettingsController::darkPicture)->cgImage());
}

TEST_F(RootPopoversTest, ModPopUpRangesAndDestination) {
    withConductor();
    auto mod = open<PopUpMODController>("SegueToMod");
    const auto lower = mod->bendLowerRangeStepper.lock();
    const auto upper = mod->bendUpperRangeStepper.lock();
    EXPECT_EQ(lower->value(), -2);
    // Minus widens the downward range: the stepper goes from -2 to -3 and the conductor receives
    // 3, without the sign.
    tapStepper(lower, false);
    EXPECT_EQ(lower->value(), -3);
    EXPECT_FLOAT_EQ(conductor->pitchBendLowerSemitones.load(), 3);
    EXPECT_EQ(saves, 1);
    upper->setValue(12);
    tapStepper(upper, true);  // at the limit: the owner hears 12 again
    EXPECT_EQ(upper->value(), 12);
    EXPECT_FLOAT_EQ(conductor->pitchBendUpperSemitones.load(), 12);
    EXPECT_EQ(saves, 2);

    // Both layers start with some vibrato, so that the zeros below show the change of destination
    // clearing it.
    conductor->instrument->core->sampler1->setVibratoDepth(0.5);
    conductor->instrument->core->sampler2->setVibratoDepth(0.5);
    tapSegment(mod->modWheelSegment.lock(), 1);
    EXPECT_EQ(conductor->modwheelDest(), ModwheelDestination::tremolo);
    EXPECT_EQ(conductor->instrument->core->sampler1->vibratoDepth(), 0);
    EXPECT_EQ(conductor->instrument->core->sampler2->vibratoDepth(), 0);
    EXPECT_EQ(saves, 2) << "the destination belongs to the preset";
}

TEST_F(RootPopoversTest, TipsAndWelcomeOpenFromTheirSegues) {
    auto midi = open<PopUpMIDIController>("SegueToSettingsPopOver");
    driver->tap(midi->midiTipsButton.lock());
    // The tips lie on top of the settings pop-up, so the topmost screen is asked for; the host's
    // own presented screen is still the pop-up.
    auto tips = std::dynamic_pointer_cast<InfoController>(driver->presented());
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->sceneIdentifier(), "MIDITips");
    EXPECT_EQ(tips->moreView.lock()->layer()->borderWidth(), 3);
    EXPECT_EQ(tips->moreView.lock()->layer()->cornerRadius(), 8);
    EXPECT_EQ(midi->midiTipsButton.lock()->value(), 0);
    // Dismissing from the host takes down the pop-up and the tips above it together, leaving room
    // for the welcome.
    host->dismiss(false);

    host->performSegue("SegueToIntro", host);
    driver->pump();
    auto intro = std::dynamic_pointer_cast<InfoController>(driver->presented());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->sceneIdentifier(), "IntroController");
    // The welcome's box sits in the middle of the sheet.
    const CGRect box = intro->moreView.lock()->convertTo(intro->moreView.lock()->bounds(), nullptr);
    // The window is 1024 by 768, so its middle is at 512, 384.
    EXPECT_NEAR(box.midX(), 512, 1);
    EXPECT_NEAR(box.midY(), 384, 1);
}

TEST_F(RootPopoversTest, EveryPopOverDrawsItsContentAtItsButton) {
    withConductor();
    // The bare host is the baseline. Its buttons and keyboard are part of the later shots too, so
    // those are judged by their difference from it.
    const auto empty = measureContent(*driver->screenshot());
    std::vector<UIContentMeasure> seen;
    for (const char* segue : {"SegueToKeySettingsPopOver", "SegueToSettingsPopOver", "SegueToVelocityPopOver",
                              "SegueToMod", "SegueToSave", "SegueToIntro"}) {
        auto shown = open<UIViewController>(segue);
        ASSERT_TRUE(shown) << segue;
        const auto shot = measureContent(*driver->screenshot());
        // Measured in the window because coverage is a share of it. The velocity panel, 340 by
        // 330, takes about 0.143 of 1024 by 768, so the shot must cover at least 0.071 more than
        // the baseline.
        const CGRect panel = shown->view()->convertTo(shown->view()->bounds(), nullptr);
        // A pop-over's panel is drawn where it was placed (the save pop-over's own background is
        // clear; the welcome is a sheet, the whole window on a phone).
        if (std::string(segue) != "SegueToSave" && std::string(segue) != "SegueToIntro")
            EXPECT_GT(shot.coverage, empty.coverage + 0.5 * panel.width() * panel.height() / (1024.0 * 768)) << segue;
        EXPECT_GT(shot.distance(empty), 0.01) << segue;
        // Compared with all earlier shots, so two segues that opened the same scene would fail.
        // The limit is far lower than the one above, as two panels may differ in little more than
        // their controls.
        for (const auto& other : seen) EXPECT_GT(shot.distance(other), 1e-4) << segue;
        seen.push_back(shot);
        // Pictures are written to a directory when this variable names one, one file per segue;
        // the checks don't depend on it.
        if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS"))
            driver->screenshot(std::string(dir) + "/" + segue + ".png");
        // The next shot must start from the bare host again.
        host->dismiss(false);
    }
}
