/*
 * Drives the controller with a fake root screen registered through the real loader, and follows
 * the conductor from createAudioUnit to that screen. Work queued for the main queue waits until a
 * test runs the run loop, so the state can be checked both before and after a hand-over.
 */
#include "tessaline/audiounit/AudioUnitViewController.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/uikit/UIView.hpp"
#include "tessaline/audiounit/CrashReportClient.hpp"
#include "tessaline/audiounit/Tessaline2000_AudioUnit.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// Derives from both bases so that the controller's cast to UIViewController succeeds and the
// screen is embedded.
struct FakeRootScreen : UIViewController, AudioUnitRootScreen {
    std::string identifier;
    int passes = 0;
    bool passedOnMain = false;
    void passConductorToPanes() override {
        ++passes;
        passedOnMain = DispatchQueue::isMainThread();
    }
};

const AudioComponentDescription kDescription{0x61756D75 /* aumu */, 0x74326B30, 0x42726E64, 0, 0};

class FactoryTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        // The client's record of its start is static state; without the reset, an earlier test's
        // start could satisfy the check.
        CrashReportClient::reset();
        AudioUnitViewController::registerRootScreenLoader(
            {[this] { return idiom; },
             [this](const std::string& storyboard, const std::string& identifier) {
                 // Runs once for each scene requested, so the length of `screens` counts the
                 // screens made.
                 EXPECT_EQ(storyboard, "Parent");
                 auto screen = std::make_shared<FakeRootScreen>();
                 screen->identifier = identifier;
                 screens.push_back(screen);
                 return screen;
             }});
    }
    void TearDown() override {
        // The loader outlives the fixture and its lambdas capture `this`, so it is emptied before
        // the fixture goes.
        AudioUnitViewController::registerRootScreenLoader({});
        controller.reset();
        InstrumentTest::TearDown();
    }
    std::shared_ptr<Tessaline2000_AudioUnit> instrumentOf(const std::shared_ptr<AUAudioUnit>& unit) {
        return std::dynamic_pointer_cast<Tessaline2000_AudioUnit>(unit);
    }

    ContainerFixture container;
    InterfaceIdiom idiom = InterfaceIdiom::pad;
    std::vector<std::shared_ptr<FakeRootScreen>> screens;  // kept alive here, as a view would
    std::shared_ptr<AudioUnitViewController> controller =
        std::make_shared<AudioUnitViewController>(InterfaceFileCoder{});
};
}  // namespace

TEST_F(FactoryTest, AUnitMadeOnAHostThreadBeforeTheViewReachesTheScreenOnTheMainQueue) {
    std::shared_ptr<AUAudioUnit> unit;
    std::thread host([&] { unit = controller->createAudioUnit(kDescription); });
    // Joining waits for the unit but not for the hand-over, which is still queued on the main
    // queue.
    host.join();
    ASSERT_TRUE(unit);
    EXPECT_EQ(controller->audioUnit, unit);
    EXPECT_TRUE(screens.empty()) << "nothing happens off the main queue";
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->conductor, instrumentOf(unit)->conductor);
    EXPECT_TRUE(screens[0]->passedOnMain);

    testing::internal::CaptureStdout();
    controller->loadViewIfNeeded();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("deboog: AU VC didLoad\n"), std::string::npos);
    ASSERT_EQ(screens.size(), 1u) << "the cached screen is taken";
    // One pass came from the queued block, the second from viewDidLoad, which found the unit
    // already set.
    EXPECT_EQ(screens[0]->passes, 2);
    const auto start = CrashReportClient::started();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->services, unsigned(CrashReportClient::crashes));
    EXPECT_EQ(start->appSecret, AudioUnitViewController::applicationSecret());
}

TEST_F(FactoryTest, AViewLoadedFirstGetsTheConductorWhenTheUnitComes) {
    AudioUnitViewController byName(std::nullopt, nullptr);
    EXPECT_EQ(byName.audioUnit, nullptr);
    controller->loadViewIfNeeded();
    ASSERT_EQ(screens.size(), 1u);
    // No unit exists yet, so viewDidLoad skips the hand-over.
    EXPECT_EQ(screens[0]->passes, 0);
    // On the main thread the conductor is handed over within this call, which accounts for the
    // single pass below.
    auto unit = controller->createAudioUnit(kDescription);
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->conductor, instrumentOf(unit)->conductor);
    EXPECT_EQ(screens[0]->passes, 1);
}

TEST_F(FactoryTest, TheRootScreenFillsTheContainerAndFollowsItsSize) {
    // The unit comes first, so this call already makes the screen; view() then loads and embeds
    // the cached one.
    auto unit = controller->createAudioUnit(kDescription);
    const auto root = controller->view();
    ASSERT_EQ(screens.size(), 1u);
    const auto container = controller->containerView.lock();
    ASSERT_TRUE(container);
    const auto screenView = screens[0]->view();
    EXPECT_EQ(screenView->superview(), container);
    EXPECT_EQ(screenView->frame(), container->bounds());
    EXPECT_EQ(screens[0]->parent(), controller);
    EXPECT_EQ(screens[0]->conductor, instrumentOf(unit)->conductor);
    // Only the root is resized: the container, and through it the screen's view, must follow by
    // their autoresizing masks.
    root->setFrame({0, 0, 640, 400});
    root->layoutIfNeeded();
    EXPECT_EQ(container->bounds().size, (CGSize{640, 400}));
    EXPECT_EQ(screenView->frame(), (CGRect{0, 0, 640, 400}));
}

TEST_F(FactoryTest, TheIdiomChoosesTheScene) {
    const struct {
        InterfaceIdiom idiom;
        const char* scene;
    } rows[] = {{InterfaceIdiom::phone, "iPhoneParentController"},
                {InterfaceIdiom::pad, "ParentController"},
                {InterfaceIdiom::unspecified, "ParentController"}};
    for (const auto& row : rows) {
        idiom = row.idiom;
        // Each row needs a fresh controller, because a cached screen would be returned without
        // asking the loader again.
        AudioUnitViewController fresh(InterfaceFileCoder{});
        ASSERT_TRUE(fresh.parentController());
        EXPECT_EQ(screens.back()->identifier, row.scene);
    }
}

TEST_F(FactoryTest, AFailingUnitLeavesTheControllerAsItWas) {
    auto first = controller->createAudioUnit(kDescription);
    RunLoop::main().runUntilIdle();
    std::filesystem::remove_all(assets->root);  // no sound assets: the next unit cannot be built
    FileConstants::resetSoundsFolderPath();
    EXPECT_THROW(controller->createAudioUnit(kDescription), NSError);
    // The constructor threw before `audioUnit` was assigned and before the hand-over, so both
    // still refer to the first unit.
    EXPECT_EQ(controller->audioUnit, first);
    EXPECT_EQ(screens.back()->conductor, instrumentOf(first)->conductor);
}
