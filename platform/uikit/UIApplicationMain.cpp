#include "platform/uikit/UIApplicationMain.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/NSTimer.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIPasteboard.hpp"
#include "platform/uikit/UISDLWindow.hpp"
#include "platform/uikit/UIScreen.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
struct AppState {
    std::shared_ptr<UIApplicationDelegate> delegate;
    bool foreground = false;
};
AppState& appState() {
    static AppState state;
    return state;
}

void inhibitScreenSaver(bool disabled) {
    if (disabled)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

std::string programName(int argc, char* argv[]) {
    if (argc < 1 || !argv[0]) return "Brindle";
    std::string name = argv[0];
    auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void fail(const std::string& what) {
    os_log_with_type(os_log_create("Brindle", "UI"), OSLogType::error, what + ": " + SDL_GetError());
}
}  // namespace

UIVideoStart startVideoShowingWindows(const std::function<UIVideoStart()>& start, const std::function<void()>& stop,
                                      const std::function<void(double)>& wait, const UIVideoStartTries& tries) {
    UIVideoStart got;
    double pause = tries.firstWait;
    for (int attempt = 1;; ++attempt) {
        got = start();
        got.attempts = attempt;
        if (got.started && got.showsWindows) return got;
        if (got.started) stop();
        if (attempt >= tries.attempts) return got;
        wait(pause);
        pause = std::min(pause * 2, tries.longestWait);
    }
}

std::shared_ptr<UIApplicationDelegate> UIApplicationCurrentDelegate() { return appState().delegate; }

void UIApplicationSetActive(bool active) {
    auto& s = appState();
    if (s.foreground == active) return;
    s.foreground = active;
    auto& app = UIApplication::shared();
    auto delegate = s.delegate;
    if (active) {
        app.setApplicationState(UIApplicationState::active);
        if (delegate) delegate->applicationDidBecomeActive(app);
        NSNotificationCenter::defaultCenter().post(UIApplicationDidBecomeActiveNotification, &app);
    } else {
        if (delegate) delegate->applicationWillResignActive(app);
        NSNotificationCenter::defaultCenter().post(UIApplicationWillResignActiveNotification, &app);
        app.setApplicationState(UIApplicationState::background);
    }
}

int UIApplicationMain(int argc, char* argv[], std::shared_ptr<UIApplicationDelegate> delegate,
                      const UIApplicationWindowOptions& options) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without an X or Wayland display that answers, SDL goes on to drivers that show nothing
    // (the console's, an off-screen one); the program would play on unseen. Asked for by name
    // they are taken. A display that is up can miss a connection now and then (a busy server):
    // the start is tried again for a few seconds before the program gives up.
    const auto video = startVideoShowingWindows(
        [] {
            UIVideoStart s;
            s.started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
            const char* driver = s.started ? SDL_GetCurrentVideoDriver() : nullptr;
            s.driver = driver ? driver : "";
            s.showsWindows = s.driver == "x11" || s.driver == "wayland" || SDL_GetHint(SDL_HINT_VIDEODRIVER);
            if (!s.started) s.error = SDL_GetError();
            return s;
        },
        [] { SDL_Quit(); },
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
    if (!video.started) {
        os_log_with_type(os_log_create("Brindle", "UI"), OSLogType::error,
                         "Cannot start the window system: " + video.error);
        return 1;
    }
    if (!video.showsWindows) {
        os_log_with_type(os_log_create("Brindle", "UI"), OSLogType::error,
                         "Cannot open a window: no X or Wayland display answered" +
                             (std::getenv("DISPLAY") ? std::string(" at DISPLAY=") + std::getenv("DISPLAY") : std::string()) +
                             " in " + std::to_string(video.attempts) + " tries (SDL fell back to its \"" + video.driver +
                             "\" video driver)");
        return 1;
    }
    // A lost X connection (the server reset or ended) takes the window with it: the program then
    // ends with an error instead of running on unseen.
    static std::atomic<bool> displayLost{false};
    displayLost = false;
    UISDLBackend::setDisplayLostHandler([] {
        displayLost = true;
        DispatchQueue::main().async([] { RunLoop::main().stop(); });
    });
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    UIScreen::main().setScale(UISDLBackend::displayScale());
    CGRect frame = UIScreen::main().bounds();
    auto backend = UISDLBackend::open(options.title.empty() ? programName(argc, argv) : options.title, frame.size,
                                      UIScreen::main().scale());
    if (!backend || wakeEvent == Uint32(-1)) {
        if (backend) fail("Cannot register the main loop's wake-up event");
        backend.reset();
        SDL_Quit();
        UISDLBackend::setDisplayLostHandler(nullptr);
        return 1;
    }
    backend->setMinimumPixelSize(options.minimumPixelSize);
    // Now and then the server is asked whether the window is still there: a server that reset
    // while the program connected can leave it running with nothing shown and nothing said.
    UISDLBackend* shown = backend.get();
    auto watch = NSTimer::scheduledTimer(2, true, [shown](NSTimer&) { shown->checkWindow(); });
    const Uint32 windowID = backend->windowID();

    auto& app = UIApplication::shared();
    auto& state = appState();
    state.delegate = delegate;
    auto window = std::make_shared<UIWindow>(frame, UIScreen::main().scale());
    window->setBackend(std::move(backend));
    UISDLEventTranslator translator;
    translator.addWindow(windowID, window);
    app.setIdleTimerHook(inhibitScreenSaver);
    SDL_StartTextInput();
    // SDL's clipboard is the X CLIPBOARD selection, shared with every other program.
    UIPasteboard::general().setStore({[] {
                                          char* text = SDL_GetClipboardText();
                                          std::string s = text ? text : "";
                                          SDL_free(text);
                                          return s;
                                      },
                                      [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});

    // Set before launching, so work the delegate queues from other threads wakes the loop.
    auto wakePending = std::make_shared<std::atomic<bool>>(false);
    RunLoop::main().setWaker([wakePending, wakeEvent] {
        if (wakePending->exchange(true)) return;
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    });

    delegate->setWindow(window);
    delegate->application(app, {});
    if (auto w = delegate->window()) w->makeKeyAndVisible();
    UIApplicationSetActive(true);

    RunLoop::main().run([&](double timeout) {
        SDL_Event e;
        int got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, int(std::ceil(timeout * 1000)));
        while (got) {
            if (e.type == wakeEvent)
                wakePending->store(false);
            else if (!translator.handle(e))
                RunLoop::main().stop();
            got = SDL_PollEvent(&e);
        }
    });

    watch->invalidate();
    RunLoop::main().setWaker({});
    UIPasteboard::general().setStore({});
    app.setIdleTimerHook(nullptr);
    window->cancelAllTouches();
    // The SDL window goes before SDL does; the window object may outlive the loop.
    window->setBackend(std::make_unique<UIHeadlessBackend>(window->bounds().size, window->screenScale()));
    state.foreground = false;
    state.delegate.reset();
    if (displayLost) return 1;  // SDL cannot take down a window the server lost; the process ends soon
    SDL_Quit();
    UISDLBackend::setDisplayLostHandler(nullptr);
    return 0;
}
