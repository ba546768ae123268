#include "tessaline/app/AppDelegate.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/audiounit/CrashReportClient.hpp"
#include "tessaline/screens/ParentController.hpp"

namespace {
// A "Parent" storyboard whose two scenes tell which one was made.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the unregistering below, which would lose the answer; TearDown needs it to
        // decide whether to register the real storyboards again.
        hadRoot_ = UIStoryboard::isRegistered("Parent");
        UIStoryboard::unregisterStoryboard("Parent");
        UIStoryboardDefinition def{"Parent", "pad", {}};
        // The id doubles as the controller's title, which the test compares. Capturing the pointer
        // by value is enough, as string literals outlive the loop.
        for (const char* id : {"pad", "iPhoneParentController"})
            def.scenes.push_back({id, [id](const NSCoder&) {
                                      auto c = std::make_shared<UIViewController>();
                                      c->setTitle(id);
                                      return c;
                                  },
                                  nullptr, {}});
        UIStoryboard::registerStoryboard(def);
        CrashReportClient::reset();
        idiom_ = UIDevice::current().userInterfaceIdiom();
        setenv("TESSALINE_CRASH_REPORT_SECRET", "00000000-1111-2222-3333-444444444444", 1);
    }
    void TearDown() override {
        UIStoryboard::unregisterStoryboard("Parent");
        if (hadRoot_) ParentController::registerStoryboards();
        UIDevice::current().setUserInterfaceIdiom(idiom_);
        UIApplication::shared().setIdleTimerDisabled(false);
        CrashReportClient::reset();
        unsetenv("TESSALINE_CRASH_REPORT_SECRET");
    }

private:
    bool hadRoot_ = false;
    UIUserInterfaceIdiom idiom_{};
};
}  // namespace

TEST_F(LaunchTest, TheIdiomChoosesTheRootAndTheClientStartsWithBothServices) {
    const struct {
        UIUserInterfaceIdiom idiom;
        const char* scene;
    } cases[] = {{UIUserInterfaceIdiom::phone, "iPhoneParentController"},
                 {UIUserInterfaceIdiom::pad, "pad"},
                 {UIUserInterfaceIdiom::tv, "pad"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        UIDevice::current().setUserInterfaceIdiom(c.idiom);
        // Starting from true makes the later check prove that launching cleared the flag.
        UIApplication::shared().setIdleTimerDisabled(true);  // as a previous run might have left it
        AppDelegate delegate;
        auto window = std::make_shared<UIWindow>(CGRect{0, 0, 1024, 768});
        delegate.setWindow(window);
        EXPECT_TRUE(delegate.application(UIApplication::shared(), {{"anything", 1}}));
        // An assertion, not an expectation, because the next line dereferences the root.
        ASSERT_TRUE(window->rootViewController());
        EXPECT_EQ(window->rootViewController()->title(), c.scene);
        EXPECT_FALSE(UIApplication::shared().isIdleTimerDisabled());
    }
    // Looked at once, after three launches with no reset between them.
    const auto start = CrashReportClient::started();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->services, unsigned(CrashReportClient::analytics | CrashReportClient::crashes));
    EXPECT_EQ(start->appSecret, "00000000-1111-2222-3333-444444444444");
}

// With no window set, launching skips the root but must still reach the client's start and return
// true.
TEST_F(LaunchTest, WithoutAWindowNoRootIsMadeButTheClientStillStarts) {
    AppDelegate delegate;
    EXPECT_TRUE(delegate.application(UIApplication::shared(), {}));
    EXPECT_FALSE(delegate.window());
    EXPECT_TRUE(CrashReportClient::started());
}
