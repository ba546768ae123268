#pragma once
// The standalone program's application delegate: when launching finishes it leaves the idle timer
// enabled, makes the instrument's root screen the window's root (from the storyboard "Parent":
// "iPhoneParentController" on a phone, the initial controller elsewhere) and starts the report
// client with usage analytics and crash reporting. It keeps nothing but the window.
#include <memory>

#include "platform/uikit/UIApplicationMain.hpp"
#include "platform/uikit/UIResponder.hpp"

class UIStoryboard;
class UIViewController;
class UIWindow;

class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }

    // `application(_:didFinishLaunchingWithOptions:)`: true whatever the options hold.
    bool application(UIApplication& application, const NSUserInfo& launchOptions) override;
    void applicationWillResignActive(UIApplication&) override {}

    // The root controller for the device's idiom.
    static std::shared_ptr<UIViewController> rootController(UIStoryboard& storyboard);

private:
    std::shared_ptr<UIWindow> window_;
};
