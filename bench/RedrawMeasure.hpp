#pragma once
// What the redraw benchmarks share: frames run on the frame clock while the benchmark asks, then
// the Cairo and Pango calls of the last frame's redrawn views replayed straight into Cairo, so the
// view layer's cost shows as a ratio. Counters: ms_per_frame, direct_ms_per_frame, ratio, calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "CairoReplay.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace redraw_bench {

// Milliseconds per replay of `capture` straight into `target`, over `count` replays.
inline double replayMs(const cairo_replay::FrameCapture& capture, CGCairoContext& target,
                       benchmark::IterationCount count) {
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < count; ++i) {
        cairo_replay::replay(target.cairo(), capture, target.pixelWidth(), target.pixelHeight());
        cairo_surface_flush(target.surface());
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / double(count);
}

inline void report(benchmark::State& state, double framework, double direct, const cairo_replay::FrameCapture& capture) {
    state.counters["ms_per_frame"] = framework;
    state.counters["direct_ms_per_frame"] = direct;
    state.counters["ratio"] = framework / direct;
    state.counters["calls"] = double(capture.steps.size());
}

// Nothing to do between frames.
inline void noFeed(long) {}

// Each frame: `feed` (untimed: what arrives from elsewhere, such as audio for a plot), then
// `change` (which marks what changed) and the window's frame, timed together.
template <class Change, class Feed = void (*)(long)>
void measure(benchmark::State& state, UIWindow& window, const std::vector<std::shared_ptr<UIView>>& redrawn,
             TestClock& clock, Change change, Feed feed = noFeed) {
    RunLoop::main().runFor(0.1);  // the first frames: layout, caches
    const std::size_t before = window.frameCount();
    long n = 0;
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feed(n);
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        change(n++);
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();
        spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    }
    const auto frames = state.iterations();
    const double framework = spent / double(frames);
    if (window.frameCount() - before != std::size_t(frames)) state.SkipWithError("a frame was not drawn");

    // The same views' calls: what the window repaints of them, clipped to their rectangles.
    const CGSize size = window.bounds().size;
    cairo_replay::FrameCapture capture(size, window.screenScale());
    for (const auto& v : redrawn) {
        capture.saveGState();
        const CGRect r = v->frame();
        capture.clip(r);
        capture.translateBy(r.minX(), r.minY());
        v->drawHierarchy(capture);
        capture.restoreGState();
    }
    CGCairoContext target(size, window.screenScale());
    report(state, framework, replayMs(capture, target, std::min<benchmark::IterationCount>(frames, 300)), capture);
}

}  // namespace redraw_bench
