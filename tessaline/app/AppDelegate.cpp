#include "tessaline/app/AppDelegate.hpp"

#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/audiounit/AudioUnitViewController.hpp"
#include "tessaline/audiounit/CrashReportClient.hpp"

std::shared_ptr<UIViewController> AppDelegate::rootController(UIStoryboard& storyboard) {
    if (UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone)
        return storyboard.instantiateViewController("iPhoneParentController");
    return storyboard.instantiateInitialViewController();
}

bool AppDelegate::application(UIApplication& application, const NSUserInfo&) {
    // The device may dim and lock as usual; only "Don't Sleep Mode" keeps it awake.
    application.setIdleTimerDisabled(false);
    auto storyboard = UIStoryboard::named("Parent");
    if (window_) window_->setRootViewController(rootController(*storyboard));
    // The same secret as the plug-in's, from the setting; it is never written anywhere.
    CrashReportClient::start(AudioUnitViewController::applicationSecret(),
                             CrashReportClient::analytics | CrashReportClient::crashes);
    return true;
}
