#pragma once
// The program's entry into the UI: `UIApplicationMain` opens the window, hands it to the
// application delegate, lets the delegate finish launching and runs the main loop.
// Decided here:
// - The window is an SDL window of the main screen's default size (1024 × 768 points) at the
//   display's scale, resizable, titled as the options say (else with the program's name) and
//   never made smaller than their minimum (in pixels). It becomes the delegate's `window` before
//   `application(_:didFinishLaunchingWithOptions:)` and is made key and visible after it.
// - The main loop runs the main run loop; while idle it waits on SDL's event queue until the
//   loop's next deadline. Work queued from any thread wakes it by pushing an SDL event.
// - It returns 0 when the window is closed or `RunLoop::main().stop()` is called, and 1 without a
//   display (the reason is logged). A start that finds no display showing windows is tried again,
//   seven times in all over about 2.5 s (waits from 0.05 s, doubling, at most 1 s), before that.
// - Leaving the foreground (the window minimised or hidden) sets the state to background, calls
//   the delegate's `applicationWillResignActive` and posts
//   UIApplicationWillResignActiveNotification; coming back sets it active, calls
//   `applicationDidBecomeActive` and posts UIApplicationDidBecomeActiveNotification. Launch ends
//   with the latter. Repeated changes in one direction are ignored.
// - `isIdleTimerDisabled` inhibits the desktop's screen saver while the loop runs.
// - SIGINT and SIGTERM end the loop as closing the window does (SDL turns them into its quit
//   event), so the program leaves through its own clean-up.
#include <functional>
#include <memory>
#include <string>

#include "platform/coregraphics/CGGeometry.hpp"

#include "platform/foundation/NSError.hpp"
#include "platform/uikit/UIApplication.hpp"

class UIWindow;

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual std::shared_ptr<UIWindow> window() const = 0;
    virtual void setWindow(std::shared_ptr<UIWindow> window) = 0;
    // `application(_:didFinishLaunchingWithOptions:)`.
    virtual bool application(UIApplication&, const NSUserInfo& /*didFinishLaunchingWithOptions*/) { return true; }
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidBecomeActive(UIApplication&) {}
};

struct UIApplicationWindowOptions {
    std::string title;           // empty: the program's name
    CGSize minimumPixelSize{};   // 0: no minimum
};

int UIApplicationMain(int argc, char* argv[], std::shared_ptr<UIApplicationDelegate> delegate,
                      const UIApplicationWindowOptions& options = {});
template <class Delegate>
int UIApplicationMain(int argc, char* argv[], const UIApplicationWindowOptions& options = {}) {
    return UIApplicationMain(argc, argv, std::make_shared<Delegate>(), options);
}

// One start of the video system: whether it started, the driver it took, and whether that driver
// shows windows to a person.
struct UIVideoStart {
    bool started = false;
    bool showsWindows = false;
    std::string driver;
    std::string error;
    int attempts = 0;  // filled in by the retry below
};
struct UIVideoStartTries {
    int attempts = 7;
    double firstWait = 0.05;   // seconds before the second try
    double longestWait = 1.0;  // the waits double up to this
};
// Runs `start` until it gives a started driver that shows windows, `stop`ping each start that
// showed none and `wait`ing between tries; the last start, with the number of tries made.
UIVideoStart startVideoShowingWindows(const std::function<UIVideoStart()>& start, const std::function<void()>& stop,
                                      const std::function<void(double)>& wait, const UIVideoStartTries& tries = {});

// The delegate of the running program; null outside `UIApplicationMain`.
std::shared_ptr<UIApplicationDelegate> UIApplicationCurrentDelegate();
// Moves the application into or out of the foreground, as described above. Main thread.
void UIApplicationSetActive(bool active);
