#pragma once
// The application object's state, as audio code reads it (the restart handlers ask whether the
// program is active). Header-only so the audio libraries can use it without the UI library.
// A program without windows is active; the UI layer and tests set the state.
// Decided here, the application's life on a desktop (UIApplicationMain.hpp runs it):
// - The window minimised or hidden: state background, will-resign-active posted. Restored or
//   shown again: state active, did-become-active posted. Focus moving to another window posts
//   nothing, so a program played from MIDI while another window has the focus goes on playing.
// - Closing the window, SIGINT or SIGTERM end the main loop; the program then cleans up itself.
// - The idle timer is the desktop's screen saver. `isIdleTimerDisabled` true keeps it off while
//   the program runs; the window layer installs the hook that tells the desktop (SDL's inhibit).
// - `open` hands an address to the desktop's `xdg-open`, which opens it in the program the user
//   chose for it (the browser for a web page); without one on the PATH it fails and says why.
#include <atomic>
#include <functional>
#include <string>

// Posted on the default centre as the program leaves and regains the foreground.
inline const std::string UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline const std::string UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";

enum class UIApplicationState : int { active = 0, inactive = 1, background = 2 };

class UIApplication {
public:
    static UIApplication& shared() {
        static UIApplication app;
        return app;
    }
    UIApplicationState applicationState() const { return state_.load(std::memory_order_relaxed); }
    void setApplicationState(UIApplicationState s) { state_.store(s, std::memory_order_relaxed); }

    bool isIdleTimerDisabled() const { return idleTimerDisabled_.load(std::memory_order_relaxed); }
    void setIdleTimerDisabled(bool disabled) {
        idleTimerDisabled_.store(disabled, std::memory_order_relaxed);
        if (auto hook = idleTimerHook_.load()) hook(disabled);
    }
    // Called with the new setting on every assignment, and at once with the current one.
    using IdleTimerHook = void (*)(bool disabled);
    void setIdleTimerHook(IdleTimerHook hook) {
        idleTimerHook_.store(hook);
        if (hook) hook(isIdleTimerDisabled());
    }

    // The completion, on the main queue, hears whether the desktop took the address. Defined in
    // the UI library.
    static constexpr const char* openProgram = "xdg-open";
    void open(const std::string& url, std::function<void(bool success)> completion = {});

private:
    std::atomic<UIApplicationState> state_{UIApplicationState::active};
    std::atomic<bool> idleTimerDisabled_{false};
    std::atomic<IdleTimerHook> idleTimerHook_{nullptr};
};
