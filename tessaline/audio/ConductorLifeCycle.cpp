// How the Conductor stops and restarts the engine with the program's life and the audio session.
// Each failure is logged; a wake that failed keeps `isSleeping`, so the next activation retries.
#include <cstdio>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LoggedStep.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"

namespace {
void say(const std::string& line) {
    os_log_console("deboog: " + line);
}

// The result tells whether the step succeeded: wakeIfNeeded and handleInterruption decide by it,
// while the callers that only stop or restart drop it.
bool startEngine() { return loggedStep("Starting the engine", [] { BRManager::start(); }); }
bool stopEngine() { return loggedStep("Stopping the engine", [] { BRManager::stop(); }); }

// Prints values only where they hold exactly a std::uint64_t; any other entry shows its key alone.
// A lone entry "a" holding 1 gives "[a: 1]", and an empty dictionary gives "[]".
std::string describe(const NSUserInfo& info) {
    std::string text = "[";
    for (const auto& [key, value] : info) {
        if (text.size() > 1) text += ", ";
        text += key;
        if (const auto* n = std::any_cast<std::uint64_t>(&value)) text += ": " + std::to_string(*n);
    }
    return text + "]";
}

// Null stands both for an absent key and for a value of another type, since any_cast matches the
// type exactly: a plain int 1 is not found as std::uint64_t. The pointer leads into `info` and
// must not outlive it.
template <class T>
const T* value(const NSUserInfo& info, const std::string& key) {
    const auto it = info.find(key);
    return it == info.end() ? nullptr : std::any_cast<T>(&it->second);
}
}  // namespace

void Conductor::sleepIfNeeded() {
    // "Don't Sleep Mode" promises background audio while it is on, without changing the setting.
    if (backgroundAudioEnabled.load() || UIApplication::shared().isIdleTimerDisabled()) return;
    // The engine stops first because AVAudioSession reports an error when it is deactivated while
    // audio I/O still runs.
    stopEngine();
    loggedStep("Deactivating the audio session", [] { AVAudioSession::sharedInstance()->setActive(false); });
    // Set even when a step above failed, so the next activation goes through the whole wake.
    isSleeping.store(true);
}

void Conductor::wakeIfNeeded() {
    if (!isSleeping.load()) return;
    bool woke = startEngine();
    // The step stands left of `&& woke` so that it runs even after a failed engine start; the
    // other way round, short-circuiting would skip it.
    woke = loggedStep("Setting the session category",
                [] { BRSettings::setSession(BRSettings::SessionCategory::playback, std::uint64_t(0)); }) &&
           woke;
    woke = loggedStep("Activating the audio session", [] { AVAudioSession::sharedInstance()->setActive(true); }) && woke;
    // One failure among the three steps is enough: with the engine started and the category set
    // but activation refused, `woke` is false and the next attempt repeats all three.
    isSleeping.store(!woke);
}

void Conductor::setupAudioSession() {
    loggedStep("Setting the session category", [] {
        AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionModeDefault, {});
    });
    // The engine's start keeps playback (not ambient) while input is off.
    BRSettings::setPlaybackWhileMuted(true);
}

std::vector<NSNotificationToken> Conductor::addAppStateObservers() {
    auto& center = NSNotificationCenter::defaultCenter();
    // Needs a Conductor already owned by a shared_ptr. The callbacks hold only this weak pointer,
    // so they don't keep the Conductor alive and do nothing once it is gone.
    const std::weak_ptr<Conductor> weak = weak_from_this();
    return {
        center.addObserver(AVAudioSessionRouteChangeNotification, nullptr,
                           [weak](const NSNotification& n) { if (auto c = weak.lock()) c->handleRouteChange(n); }),
        center.addObserver(UIApplicationWillResignActiveNotification, nullptr,
                           [weak](const NSNotification&) { if (auto c = weak.lock()) c->sleepIfNeeded(); }),
        center.addObserver(UIApplicationDidBecomeActiveNotification, nullptr,
                           [weak](const NSNotification&) { if (auto c = weak.lock()) c->wakeIfNeeded(); }),
    };
}

void Conductor::handleInterruption(const NSNotification& n) {
    const auto* type = value<std::uint64_t>(n.userInfo, AVAudioSessionInterruptionTypeKey);
    if (!type) {
        say("Got an interruption but non-standard info " + describe(n.userInfo));
        return;
    }
    // AVAudioSession's raw values: 1 is began, 0 is ended. Anything else, such as 7, is only
    // printed.
    if (*type == 1) {
        stopEngine();
        LocalNotificationCenter::shared().center.post(AudioInterruptionBegan, this);
        say("interrup began");
    } else if (*type == 0) {
        // The ended notice promises a running engine.
        if (startEngine()) LocalNotificationCenter::shared().center.post(AudioInterruptionEnded, this);
        say("interrup ended");
    } else {
        say("type : " + std::to_string(*type));
    }
}

void Conductor::handleRouteChange(const NSNotification& n) {
    // Tested before the reason is read, so a configuration change that carries reason 1 still
    // neither restarts the engine nor posts.
    if (n.name == AVAudioEngineConfigurationChangeNotification) {
        say("Got a AVAudioEngineConfigurationChange - add a reset() here?");
        return;
    }
    const auto* reason = value<std::uint64_t>(n.userInfo, AVAudioSessionRouteChangeReasonKey);
    if (!reason) {
        say("Got a ROUTE CHANGE but non-standard info " + n.name + " " + describe(n.userInfo));
        return;
    }
    // 1 is a new device available, 2 the old one unavailable. Other reasons, such as 3 for a
    // category change, leave the engine alone but still reach the post below.
    if (*reason == 1 || *reason == 2) {
        stopEngine();
        startEngine();
    }
    LocalNotificationCenter::shared().center.post(AudioRouteChange, this);
}
