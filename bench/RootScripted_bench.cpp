// Ten seconds of playing the headless root screen at 1024 × 768 (main pane, keyboard bar, output
// plot) while another thread renders the instrument's real graph in 256-frame cycles, paced as a
// device would call it. Each UI frame (60 a second, in real time) first gets its scripted
// touches: keys pressed and released, knobs dragged, the mod pad swept, a held key under the
// sweep. The render thread counts its allocations and times every cycle against its budget.
// Counters: render_allocations (aim 0), render_max_ms against render_budget_ms, render_over
// (cycles over budget, aim 0), render_mean_ms, cycles; ui_mean_ms, ui_max_ms, ui_frames (frames
// drawn), peak (the keys sounded).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "RootRig.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/testing/TemporarySettingFolder.hpp"

namespace {
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;
constexpr AVAudioFrameCount kCycle = 256;
constexpr double kSeconds = 10;
constexpr int kFramesPerSecond = 60;

// The render thread: one cycle per period, each timed; what it found, read after it ends.
struct Renderer {
    std::atomic<bool> done{false};
    std::size_t allocations = 0, cycles = 0, over = 0;
    double maxMs = 0, sumMs = 0;
    float peak = 0;

    void run(AVAudioEngine& engine, AVAudioPCMBuffer& buffer, double budgetMs) {
        const auto period = std::chrono::duration_cast<Clock::duration>(Ms(budgetMs));
        auto due = Clock::now();
        AllocationCounter counter;
        while (!done.load(std::memory_order_relaxed)) {
            const auto began = Clock::now();
            engine.renderOffline(kCycle, buffer);
            const double ms = Ms(Clock::now() - began).count();
            for (AVAudioFrameCount i = 0; i < kCycle; ++i)
                peak = std::max(peak, std::fabs(buffer.floatChannelData()[0][i]));
            ++cycles, sumMs += ms, maxMs = std::max(maxMs, ms);
            if (ms > budgetMs) ++over;
            due += period;
            const auto now = Clock::now();
            if (due < now) due = now;  // woken late by the system: no burst to catch up
            std::this_thread::sleep_until(due);
        }
        allocations = counter.count();
    }
};

// The touches of one frame of the script, which repeats every second.
struct Script {
    CGRect keys, mod;
    CGPoint knobs[2];

    void frame(UIWindow& window, long n) const {
        const int second = int(n / kFramesPerSecond), f = int(n % kFramesPerSecond);
        const CGPoint key{keys.minX() + keys.width() * (0.08 + 0.07 * (second % 12)), keys.maxY() - 10};
        const CGPoint held{keys.minX() + keys.width() * (0.9 - 0.05 * (second % 6)), keys.maxY() - 10};
        const CGPoint knob = knobs[second % 2];
        const double sign = second % 2 ? 1 : -1;
        if (f == 0) window.touchDown(1, key);
        if (f == 8) window.touchUp(1, key);
        if (f == 10) window.touchDown(2, knob);
        if (f > 10 && f <= 20) window.touchMove(2, {knob.x, knob.y + sign * 4 * (f - 10)});
        if (f == 21) window.touchUp(2, {knob.x, knob.y + sign * 40});
        if (f == 24) window.touchDown(1, held);
        const CGPoint bottom{mod.midX(), mod.maxY() - 2};
        if (f == 25) window.touchDown(3, bottom);
        if (f > 25 && f <= 40) window.touchMove(3, {bottom.x, bottom.y - (mod.height() - 4) * (f - 25) / 15.0});
        if (f == 41) window.touchUp(3, {bottom.x, mod.minY() + 2});
        if (f == 42) window.touchUp(1, held);
        const CGPoint other = knobs[1 - second % 2];
        if (f == 45) window.touchDown(2, other);
        if (f > 45 && f <= 54) window.touchMove(2, {other.x, other.y - sign * 3 * (f - 45)});
        if (f == 55) window.touchUp(2, other);
    }
};

CGRect inWindow(const std::shared_ptr<UIView>& v) { return v->convertTo(v->bounds(), nullptr); }

void RootScripted(benchmark::State& state) {
    TemporarySettingFolder container("TESSALINE_CONTAINER", "root-scripted-", FileConstants::resetSharedContainerPath);
    AppSetting seen;
    seen.firstRun = false;  // no welcome over the screen
    SettingsStore::save(seen);
    TestClock clock(100);
    RootRig rig;
    if (!rig.open(state, kCycle, 1)) return;
    const auto& engine = rig.engine;
    const auto& buffer = rig.buffer;
    const auto& window = rig.window;
    const auto& root = rig.root;
    const auto bar = root->keyboardContainerView.lock();
    bar->setHidden(false);  // the plug-in's root hides it; touches need it
    bar->setUserInteractionEnabled(true);
    root->view()->setNeedsLayout();
    RunLoop::main().runFor(0.2);
    const auto main = root->mainController();
    const auto centre = [](const std::shared_ptr<UIView>& v) {
        const CGRect r = inWindow(v);
        return CGPoint{r.midX(), r.midY()};
    };
    const Script script{inWindow(root->keyboardView.lock()),
                        inWindow(root->modWheelPad.lock()),
                        {centre(main->mainVolumeKnob.lock()), centre(main->verbMixKnob.lock())}};
    for (int i = 0; i < 40; ++i) engine->renderOffline(kCycle, *buffer);  // resources made before the thread takes over

    const double budgetMs = 1000.0 * kCycle / engine->manualRenderingFormat()->sampleRate();
    const std::size_t before = window->frameCount();
    double uiSum = 0, uiMax = 0;
    long frames = 0;
    Renderer renderer;
    for (auto _ : state) {
        std::thread thread([&] { renderer.run(*engine, *buffer, budgetMs); });
        const auto start = Clock::now();
        const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFramesPerSecond));
        for (; frames < long(kSeconds * kFramesPerSecond); ++frames) {
            const auto began = Clock::now();
            script.frame(*window, frames);
            RunLoop::main().runFor(1.0 / kFramesPerSecond);
            const double ms = Ms(Clock::now() - began).count();
            uiSum += ms, uiMax = std::max(uiMax, ms);
            std::this_thread::sleep_until(start + frame * (frames + 1));
        }
        renderer.done = true;
        thread.join();
    }
    window->cancelAllTouches();
    state.counters["render_allocations"] = double(renderer.allocations);
    state.counters["render_max_ms"] = renderer.maxMs;
    state.counters["render_mean_ms"] = renderer.cycles ? renderer.sumMs / double(renderer.cycles) : 0;
    state.counters["render_budget_ms"] = budgetMs;
    state.counters["render_over"] = double(renderer.over);
    state.counters["cycles"] = double(renderer.cycles);
    state.counters["ui_mean_ms"] = frames ? uiSum / double(frames) : 0;
    state.counters["ui_max_ms"] = uiMax;
    state.counters["ui_frames"] = double(window->frameCount() - before);
    state.counters["peak"] = renderer.peak;
    if (renderer.allocations) state.SkipWithError("the render thread allocated");

}
BENCHMARK(RootScripted)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
