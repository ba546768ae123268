#pragma once
// The application object's state, as audio code reads it (the restart handlers ask whether the
// program is active). Header-only so the audio libraries can use it without the UI library.
// A program without windows is active; the UI layer and tests set the state.
#include <atomic>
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

private:
    std::atomic<UIApplicationState> state_{UIApplicationState::active};
};
