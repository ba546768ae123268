// The standalone program in its real SDL window for ten seconds, played with the mouse through
// the X server (one xdotool process running a script: keys clicked, two knobs dragged, the mod
// pad swept) while the engine plays on JACK and the output plot runs. Beside the window runs a
// twin: a second root screen on the same conductor in a headless window of the same size and
// scale, fed every mouse event the window gets, its output plot fed from the same tap, and
// painted beside each window frame (before it on every other frame). So both sides paint the
// first frame after the same changes, and the window's frame (paint and present) shows beside
// the headless redraw of the same regions. Right after, the same rectangles are painted again
// into an image in memory (the warm repeat).
// Needs a display, xdotool and a JACK server; bench/run-window-bench starts Xvfb and a JACK dummy
// server at 256 frames and runs this. Without them it skips, saying what is missing.
// Counters: frame_max_ms (aim under 16), frame_mean_ms, present_mean_ms (the update sent to the X
// server), frames; twin_mean_ms, twin_frames and ratio (frame against twin, aim at most 1.25);
// rects_agree (share of window frames whose twin frame painted the same rectangles);
// warm_mean_ms and warm_ratio (frame against the warm repeat);
// key_presses, knob_moves, pad_moves (the script reached the controls); xruns (JACK's during the
// run, aim 0), own_xruns (cycles late through this program), period (frames per JACK cycle).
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

#include "brindle/ui/BRNodeOutputPlot.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"

#include "platform/avfoundation/AVAudioIODevice.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/device/RtAudioDevice.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UISDLWindow.hpp"
#include "platform/uikit/UIStoryboard.hpp"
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
constexpr double kTwinSettle = 0.5;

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

CGRect inWindow(const std::shared_ptr<UIView>& v) { return v->convertTo(v->bounds(), nullptr); }
CGPoint centre(const std::shared_ptr<UIView>& v) {
    const CGRect r = inWindow(v);
    return {r.midX(), r.midY()};
}

// The twin's pixels: an image in memory, each frame timed from the first use of its context to
// the present, as the SDL window times its own.
class TimedBackend : public UIHeadlessBackend {
public:
    using UIHeadlessBackend::UIHeadlessBackend;
    // Never due by itself: the caller's renderFrame paints the twin, and its plot's refresh
    // timer never fires either.
    double refreshInterval() const override { return 1e6; }
    CGCairoContext& context() override {
        if (!painting_) painting_ = true, began_ = Clock::now();
        return UIHeadlessBackend::context();
    }
    void present(const std::vector<CGRect>& rects) override {
        cairo_surface_flush(UIHeadlessBackend::context().surface());
        lastMs = painting_ ? std::chrono::duration<double, std::milli>(Clock::now() - began_).count() : 0;
        painting_ = false;
        lastRects = rects;
        ++presents;
    }
    void resize(CGSize points) override {
        UIHeadlessBackend::resize(points);
        painting_ = false;
    }

    std::vector<CGRect> lastRects;
    double lastMs = 0;
    std::size_t presents = 0;

private:
    bool painting_ = false;
    Clock::time_point began_;
};

// The twin root's steps: the standalone's without the engine, the audio session, the preset
// and the first run, which belong to the window's root.
class TwinLifeCycle : public RootLifeCycle {
public:
    explicit TwinLifeCycle(CGSize window) : window_(window) {}
    void viewDidLoad(ParentController& root) override {
        root.setUpViews();
        layOutPadRoot(*root.view(), window_);
    }
    void viewWillAppear(ParentController& root, bool) override {
        if (root.isLoaded) return;
        root.loadOrCreateSettings();
        root.collectMIDIKnobs();
        root.isLoaded = true;
        root.observeNotifications();
    }
    void viewDidAppear(ParentController&, bool) override {}
    void viewWillTransition(ParentController& root, CGSize size) override { layOutPadRoot(*root.view(), size); }

private:
    CGSize window_;
};

bool sameRects(const std::vector<CGRect>& a, const std::vector<CGRect>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& r : a)
        if (std::find(b.begin(), b.end(), r) == b.end()) return false;
    return true;
}

struct Figures {
    std::vector<double> frameMs, presentMs, twinMs, warmMs;
    std::size_t rectsAgree = 0;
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
        warm_ = std::make_unique<CGCairoContext>(w->bounds().size, w->screenScale());
        if (!makeTwin(*w, *root, SDL_GetWindowID(backend->sdlWindow()))) {
            RunLoop::main().stop();
            return;
        }
        // The twin's first layouts and full paints happen before the measured run.
        DispatchQueue::main().asyncAfter(kTwinSettle, [this, w, backend, root, x = info.info.x11.window] {
            twin_->renderFrame();
            measure(w, backend, root, x);
        });
    }

    void measure(const std::shared_ptr<UIWindow>& w, UISDLBackend* backend, const std::shared_ptr<ParentController>& root,
                 unsigned long xWindow) {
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
            figures_.frameMs.push_back(1000 * (paint + present));
            figures_.presentMs.push_back(1000 * present);
            if (!twinDone_) twinFrame();
            twinDone_ = false;
            if (twinPainted_) figures_.rectsAgree += sameRects(rects, twinBackend_->lastRects);
            // The same rectangles again into memory: a repeat, its caches warm.
            const auto began = Clock::now();
            w->paintDamage(*warm_, rects);
            cairo_surface_flush(warm_->surface());
            figures_.warmMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        }, [this] {
            // The twin paints before the window on every other frame, so neither side always
            // finds the other's work in the caches.
            if (figures_.frameMs.size() % 2 == 0) twinFrame(), twinDone_ = true;
        });
        xrunsAtStart_ = device_->serverXrunCount(), ownAtStart_ = device_->xrunCount();

        xdotool_ = spawn(script(std::to_string(xWindow), w->screenScale(),
                                inWindow(root->keyboardView.lock()), inWindow(root->modWheelPad.lock()),
                                centre(main->mainVolumeKnob.lock()), centre(main->verbMixKnob.lock()), kSeconds));
        if (!xdotool_) figures_.failure = "xdotool did not start";
        DispatchQueue::main().asyncAfter(kSeconds, [this, backend] {
            backend->setFrameObserver({});
            dropTwin();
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

    // The twin window with its root on the window root's conductor; its mouse events come from an
    // SDL event watch (called as the window's events are queued, in the same turn of the loop as
    // the window handles them), its plot from a tap that feeds both plots.
    bool makeTwin(UIWindow& w, ParentController& root, std::uint32_t windowID) {
        const auto realPlot = root.mainController()->outputPlot;
        const auto node = realPlot ? realPlot->node() : nullptr;
        const auto tapped = node ? node->avAudioUnitOrNode() : nullptr;
        if (!tapped) {
            figures_.failure = "the window's output plot has no node";
            return false;
        }
        const auto standalone = ParentController::lifeCycle();
        ParentController::setLifeCycle(std::make_shared<TwinLifeCycle>(w.bounds().size));
        twin_ = std::make_shared<UIWindow>(w.bounds(), w.screenScale());
        auto timed = std::make_unique<TimedBackend>(w.bounds().size, w.screenScale());
        twinBackend_ = timed.get();
        twin_->setBackend(std::move(timed));
        twinRoot_ = std::dynamic_pointer_cast<ParentController>(
            AppDelegate::rootController(*UIStoryboard::named("Parent")));
        twinRoot_->conductor = root.conductor;
        twinRoot_->passConductorToPanes();
        twin_->setRootViewController(twinRoot_);
        ParentController::setLifeCycle(standalone);
        twin_->renderFrame();

        // One tap, both plots (a bus takes one tap).
        const auto twinPlot = twinRoot_->mainController()->outputPlot;
        realPlot->pause();
        tapped->installTap(0, realPlot->bufferSize(), nullptr,
                           [a = BRNodeOutputPlot::tapBlock(realPlot), b = BRNodeOutputPlot::tapBlock(twinPlot)](
                               const std::shared_ptr<AVAudioPCMBuffer>& buffer, const std::shared_ptr<AVAudioTime>& when) {
                               a(buffer, when);
                               b(buffer, when);
                           });
        tappedNode_ = tapped;
        realPlot_ = realPlot, twinPlot_ = twinPlot;

        twinInput_.addWindow(windowID, twin_);
        SDL_AddEventWatch(&BenchDelegate::watch, this);
        return true;
    }

    // The twin's frame of the same moment: the same changes, first painted.
    void twinFrame() {
        // The twin's plot redraws when the window's plot does (its own timer never fires).
        const CGRect plot = inWindow(realPlot_);
        for (const auto& r : window()->lastPaintedRects())
            if (r.intersects(plot)) {
                twinPlot_->setNeedsDisplay();
                break;
            }
        const std::size_t before = twinBackend_->presents;
        twin_->renderFrame();
        twinPainted_ = twinBackend_->presents != before;
        if (twinPainted_) figures_.twinMs.push_back(twinBackend_->lastMs);
    }

    static int watch(void* self, SDL_Event* e) {
        const bool input = e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP ||
                           e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEWHEEL ||
                           (e->type == SDL_WINDOWEVENT &&
                            (e->window.event == SDL_WINDOWEVENT_LEAVE || e->window.event == SDL_WINDOWEVENT_EXPOSED));
        if (input) static_cast<BenchDelegate*>(self)->twinInput_.handle(*e);
        return 1;
    }

    void dropTwin() {
        SDL_DelEventWatch(&BenchDelegate::watch, this);
        tappedNode_->removeTap(0);
        realPlot_->resume();
        realPlot_.reset(), twinPlot_.reset();
        twin_->setRootViewController(nullptr);
        twinRoot_.reset();
        twin_.reset();
    }

    std::shared_ptr<RtAudioDevice> device_;
    Figures& figures_;
    std::shared_ptr<UIWindow> twin_;
    TimedBackend* twinBackend_ = nullptr;
    std::shared_ptr<ParentController> twinRoot_;
    UISDLEventTranslator twinInput_;
    std::shared_ptr<AVAudioNode> tappedNode_;
    std::shared_ptr<BRNodeOutputPlot> realPlot_, twinPlot_;
    std::unique_ptr<CGCairoContext> warm_;
    bool twinDone_ = false, twinPainted_ = false;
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
    const double frame = mean(figures.frameMs), twin = mean(figures.twinMs), warm = mean(figures.warmMs);
    state.counters["frames"] = double(figures.frameMs.size());
    state.counters["frame_max_ms"] = figures.frameMs.empty()
                                         ? 0
                                         : *std::max_element(figures.frameMs.begin(), figures.frameMs.end());
    state.counters["frame_mean_ms"] = frame;
    state.counters["present_mean_ms"] = mean(figures.presentMs);
    state.counters["twin_mean_ms"] = twin;
    state.counters["twin_frames"] = double(figures.twinMs.size());
    state.counters["ratio"] = twin > 0 ? frame / twin : 0;
    state.counters["rects_agree"] =
        figures.frameMs.empty() ? 0 : double(figures.rectsAgree) / double(figures.frameMs.size());
    state.counters["warm_mean_ms"] = warm;
    state.counters["warm_ratio"] = warm > 0 ? frame / warm : 0;
    state.counters["key_presses"] = double(figures.keyPresses);
    state.counters["knob_moves"] = double(figures.knobMoves);
    state.counters["pad_moves"] = double(figures.padMoves);
    state.counters["xruns"] = double(figures.xruns);
    state.counters["own_xruns"] = double(figures.ownXruns);
    state.counters["period"] = double(figures.period);
}
BENCHMARK(StandaloneWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
