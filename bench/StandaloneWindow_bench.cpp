// The standalone program in its real SDL window for ten seconds, played with the mouse through
// the X server (one xdotool process running a script: keys clicked, two knobs dragged, the mod
// pad swept) while the engine plays on JACK and the output plot runs. Each frame's painting and
// present are timed; right after it the same rectangles are painted again, into an image in
// memory (the headless redraw) and into the window with its present (the repeat), in turns
// first, so the window's own cost shows beside the headless redraw of the same regions.
// Needs a display, xdotool and a JACK server; bench/run-window-bench starts Xvfb and a JACK dummy
// server at 256 frames and runs this. Without them it skips, saying what is missing.
// Counters: frame_max_ms (aim under 16), frame_mean_ms, present_mean_ms (the copy to the X
// server), frames; headless_mean_ms, ratio (frame against headless, aim at most 1.25: the frame
// is the first paint of changed views, the redraw a repeat), repeat_mean_ms and repeat_ratio
// (repeat against headless: the window's cost alone); key_presses, knob_moves, pad_moves (the
// script reached the controls); xruns (JACK's during the run, aim 0), own_xruns (cycles late
// through this program), period (frames per JACK cycle).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <cairo.h>
#include <SDL_syswm.h>

#include "platform/avfoundation/AVAudioIODevice.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/device/RtAudioDevice.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UISDLWindow.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/app/AppDelegate.hpp"
#include "tessaline/app/PadLayout.hpp"
#include "tessaline/app/StandaloneLifeCycle.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/Deliverable.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/testing/TemporarySettingFolder.hpp"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kSettle = 1.5;  // launch, first layout and frames, engine up
constexpr double kSeconds = 10;

// Starts a program with these arguments (no shell); 0 when it does not start.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

bool onPath(const std::string& program) {
    const pid_t pid = spawn({program, "--version"});
    int status = 0;
    return pid && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One xdotool run of the whole script, in the window's pixels: about a second per round.
std::vector<std::string> script(const std::string& window, CGFloat scale, CGRect keys, CGRect mod, CGPoint knob1,
                                CGPoint knob2, double seconds) {
    std::vector<std::string> a{"xdotool"};
    const auto moveTo = [&](CGPoint p) {
        a.insert(a.end(), {"mousemove", "--window", window, std::to_string(long(p.x * scale)),
                           std::to_string(long(p.y * scale))});
    };
    const auto pause = [&](double s) { a.insert(a.end(), {"sleep", std::to_string(s)}); };
    const auto drag = [&](CGPoint from, CGPoint to, int steps, double step) {
        moveTo(from);
        a.insert(a.end(), {"mousedown", "1"});
        for (int i = 1; i <= steps; ++i) {
            pause(step);
            const double t = double(i) / steps;
            moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        a.insert(a.end(), {"mouseup", "1"});
        pause(0.05);
    };
    double planned = 0;
    for (int round = 0; planned < seconds + 1; ++round) {
        const double sign = round % 2 ? 1 : -1;
        const CGPoint key{keys.minX() + keys.width() * (0.08 + 0.07 * (round % 12)), keys.maxY() - 10};
        drag(key, key, 1, 0.15);
        drag(knob1, {knob1.x, knob1.y + sign * 40}, 10, 0.03);
        drag({mod.midX(), mod.maxY() - 2}, {mod.midX(), mod.minY() + 2}, 12, 0.025);
        drag(knob2, {knob2.x, knob2.y - sign * 30}, 8, 0.03);
        planned += 0.2 + 0.35 + 0.35 + 0.29;
    }
    return a;
}

// What a window's frame paints: each rectangle cleared and the whole tree drawn clipped to it.
void paintRects(CGContext& ctx, UIWindow& window, const std::vector<CGRect>& rects) {
    for (const auto& r : rects) {
        ctx.saveGState();
        ctx.clip(r);
        ctx.clear(r);
        window.drawHierarchy(ctx);
        ctx.restoreGState();
    }
}

CGRect inWindow(const std::shared_ptr<UIView>& v) { return v->convertTo(v->bounds(), nullptr); }
CGPoint centre(const std::shared_ptr<UIView>& v) {
    const CGRect r = inWindow(v);
    return {r.midX(), r.midY()};
}

struct Figures {
    std::vector<double> frameMs, presentMs, headlessMs, repeatMs;
    // What the script did, seen frame by frame: key presses, knob and mod-pad value changes.
    std::size_t keyPresses = 0, knobMoves = 0, padMoves = 0;
    std::uint64_t xruns = 0, ownXruns = 0;
    unsigned period = 0;
    std::string failure;
};

// The program's own delegate, which also runs the measurement once the screen is up.
class BenchDelegate : public AppDelegate {
public:
    BenchDelegate(std::shared_ptr<RtAudioDevice> device, Figures& figures) : device_(std::move(device)), figures_(figures) {}

    bool application(UIApplication& application, const NSUserInfo& options) override {
        const bool launched = AppDelegate::application(application, options);
        DispatchQueue::main().asyncAfter(kSettle, [this] { begin(); });
        return launched;
    }

private:
    void begin() {
        const auto w = window();
        auto* backend = w ? dynamic_cast<UISDLBackend*>(&w->backend()) : nullptr;
        const auto root = w ? std::dynamic_pointer_cast<ParentController>(w->rootViewController()) : nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!backend || !root || !SDL_GetWindowWMInfo(backend->sdlWindow(), &info) ||
            info.subsystem != SDL_SYSWM_X11) {
            figures_.failure = "the window is not an SDL window on X11";
            RunLoop::main().stop();
            return;
        }
        headless_ = std::make_unique<CGCairoContext>(w->bounds().size, w->screenScale());
        const auto main = root->mainController();
        const auto keyboard = root->keyboardView.lock();
        const auto knob1 = main->mainVolumeKnob.lock(), knob2 = main->verbMixKnob.lock();
        const auto conductor = root->conductor;
        backend->setFrameObserver([=, this, last = std::array<double, 4>{}](const std::vector<CGRect>& rects,
                                                                           double paint, double present) mutable {
            const std::array<double, 4> now{double(!keyboard->onKeys.empty()), knob1->value(), knob2->value(),
                                            double(conductor->modValue())};
            figures_.keyPresses += now[0] > last[0];
            figures_.knobMoves += (now[1] != last[1]) + (now[2] != last[2]);
            figures_.padMoves += now[3] != last[3];
            last = now;
            if (repeating_) return;  // the repeat's own present
            figures_.frameMs.push_back(1000 * (paint + present));
            figures_.presentMs.push_back(1000 * present);
            // The same rectangles again, into memory and into the window, in turns first.
            const auto headless = [&] {
                const auto began = Clock::now();
                paintRects(*headless_, *w, rects);
                cairo_surface_flush(headless_->surface());
                figures_.headlessMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
            };
            const auto windowed = [&] {
                const auto began = Clock::now();
                repeating_ = true;
                paintRects(backend->context(), *w, rects);
                backend->present(rects);
                repeating_ = false;
                figures_.repeatMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
            };
            if (figures_.frameMs.size() % 2) headless(), windowed();
            else windowed(), headless();
        });
        xrunsAtStart_ = device_->serverXrunCount(), ownAtStart_ = device_->xrunCount();

        xdotool_ = spawn(script(std::to_string(info.info.x11.window), w->screenScale(),
                                inWindow(root->keyboardView.lock()), inWindow(root->modWheelPad.lock()),
                                centre(main->mainVolumeKnob.lock()), centre(main->verbMixKnob.lock()), kSeconds));
        if (!xdotool_) figures_.failure = "xdotool did not start";
        DispatchQueue::main().asyncAfter(kSeconds, [this, backend] {
            backend->setFrameObserver({});
            figures_.xruns = device_->serverXrunCount() - xrunsAtStart_;
            figures_.ownXruns = device_->xrunCount() - ownAtStart_;
            figures_.period = device_->ioBufferFrames();
            if (xdotool_) {
                kill(xdotool_, SIGTERM);
                waitpid(xdotool_, nullptr, 0);
                // A script stopped mid-drag leaves the button down on the display.
                if (const pid_t up = spawn({"xdotool", "mouseup", "1"})) waitpid(up, nullptr, 0);
            }
            RunLoop::main().stop();
        });
    }

    std::shared_ptr<RtAudioDevice> device_;
    Figures& figures_;
    std::unique_ptr<CGCairoContext> headless_;
    bool repeating_ = false;
    pid_t xdotool_ = 0;
    std::uint64_t xrunsAtStart_ = 0, ownAtStart_ = 0;
};

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

void StandaloneWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display (bench/run-window-bench starts Xvfb and JACK for this bench)");
        return;
    }
    if (!onPath("xdotool")) {
        state.SkipWithError("xdotool is not installed (scripts/bootstrap installs it)");
        return;
    }
    std::string why;
    auto device = RtAudioDevice::open(AudioDeviceBackend::jack, &why);
    if (!device) {
        state.SkipWithError(("no JACK server answers (" + why + "); bench/run-window-bench starts one").c_str());
        return;
    }
    TemporarySettingFolder container("TESSALINE_CONTAINER", "window-bench-", FileConstants::resetSharedContainerPath);
    AppSetting seen;
    seen.firstRun = false;  // no welcome over the screen
    SettingsStore::save(seen);
    const auto savedFactory = AVAudioIODevice::factory();
    const auto savedLifeCycle = ParentController::lifeCycle();
    const auto savedDeliverable = currentDeliverable();
    AVAudioIODevice::factory() = [device] { return std::shared_ptr<AVAudioIODevice>(device); };
    installStandalone();

    Figures figures;
    int status = 0;
    for (auto _ : state) {
        auto delegate = std::make_shared<BenchDelegate>(device, figures);
        char name[] = "tessaline";
        char* argv[] = {name, nullptr};
        status = UIApplicationMain(1, argv, delegate, {"Tessaline", padMinimumPixelSize()});
        if (const auto window = delegate->window()) quitStandalone(window->rootViewController());
    }
    AVAudioIODevice::factory() = savedFactory;
    ParentController::setLifeCycle(savedLifeCycle);
    setCurrentDeliverable(savedDeliverable);
    if (status != 0) figures.failure = "the window did not open";
    if (!figures.failure.empty()) {
        state.SkipWithError(figures.failure.c_str());
        return;
    }
    const double frame = mean(figures.frameMs), headless = mean(figures.headlessMs);
    state.counters["frames"] = double(figures.frameMs.size());
    state.counters["frame_max_ms"] = figures.frameMs.empty()
                                         ? 0
                                         : *std::max_element(figures.frameMs.begin(), figures.frameMs.end());
    state.counters["frame_mean_ms"] = frame;
    state.counters["present_mean_ms"] = mean(figures.presentMs);
    state.counters["headless_mean_ms"] = headless;
    state.counters["ratio"] = headless > 0 ? frame / headless : 0;
    state.counters["repeat_mean_ms"] = mean(figures.repeatMs);
    state.counters["repeat_ratio"] = headless > 0 ? mean(figures.repeatMs) / headless : 0;
    state.counters["key_presses"] = double(figures.keyPresses);
    state.counters["knob_moves"] = double(figures.knobMoves);
    state.counters["pad_moves"] = double(figures.padMoves);
    state.counters["xruns"] = double(figures.xruns);
    state.counters["own_xruns"] = double(figures.ownXruns);
    state.counters["period"] = double(figures.period);
}
BENCHMARK(StandaloneWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
