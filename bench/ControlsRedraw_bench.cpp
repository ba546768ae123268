// The instrument's controls redrawn headless on the frame clock: a full keyboard (two octaves,
// 1024 × 84, keys changing each frame) and a pane's worth of 18 image knobs (each turned each
// frame), at scale 2. Each run also replays the Cairo and Pango calls of one such frame directly
// (captured from the same views), so the view layer's cost shows as a ratio.
// Counters: ms_per_frame, direct_ms_per_frame, ratio (aims: at most 1.5; the keyboard under 2 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "CairoReplay.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"

namespace {

// Runs `frame` (which marks what changed) then the window's frame, as often as the benchmark
// asks; then times the captured calls of the last frame replayed straight into Cairo.
template <class Change>
void measure(benchmark::State& state, UIWindow& window, const std::vector<std::shared_ptr<UIView>>& redrawn,
             TestClock& clock, Change change) {
    RunLoop::main().runFor(0.1);  // the first frames: layout, caches
    const std::size_t before = window.frameCount();
    long n = 0;
    auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        change(n++);
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();
    }
    const auto frames = state.iterations();
    const double framework =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() / double(frames);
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
    cairo_t* cr = target.cairo();
    const auto count = std::min<benchmark::IterationCount>(frames, 300);
    auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < count; ++i) {
        cairo_replay::replay(cr, capture, target.pixelWidth(), target.pixelHeight());
        cairo_surface_flush(target.surface());
    }
    const double direct =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / double(count);
    state.counters["ms_per_frame"] = framework;
    state.counters["direct_ms_per_frame"] = direct;
    state.counters["ratio"] = framework / direct;
    state.counters["calls"] = double(capture.steps.size());
}

void KeyboardRedraw(benchmark::State& state) {
    TestClock clock(100);
    auto window = std::make_shared<UIWindow>(CGRect{0, 0, 1024, 84}, 2);
    window->makeKeyAndVisible();
    auto keyboard = std::make_shared<SynthKeyboard>(CGRect{0, 0, 1024, 84});
    keyboard->setPolyphonicMode(true);
    window->addSubview(keyboard);
    measure(state, *window, {keyboard}, clock, [&](long n) {
        // A chord moving up a key each frame.
        keyboard->onKeys = {std::uint8_t(60 + n % 12), std::uint8_t(64 + n % 12), std::uint8_t(67 + n % 12)};
        keyboard->setNeedsDisplay();
    });
}
BENCHMARK(KeyboardRedraw)->Unit(benchmark::kMillisecond);

void ImageKnobsRedraw(benchmark::State& state) {
    TestClock clock(100);
    auto window = std::make_shared<UIWindow>(CGRect{0, 0, 1024, 768}, 2);
    window->makeKeyAndVisible();
    std::vector<std::shared_ptr<ImageKnob>> knobs;
    std::vector<std::shared_ptr<UIView>> views;
    for (int i = 0; i < 18; ++i) {
        auto k = ImageKnob::create({20 + (i % 6) * 100.0, 20 + (i / 6) * 100.0, kKnobStripSize, kKnobStripSize});
        k->setTotalFrames(kKnobStripFrames);
        if (k->imageArray.size() != std::size_t(kKnobStripFrames)) {
            state.SkipWithError("the knob strips are missing: build tessaline_images");
            return;
        }
        window->addSubview(k);
        knobs.push_back(k);
        views.push_back(k);
    }
    measure(state, *window, views, clock, [&](long n) {
        for (std::size_t i = 0; i < knobs.size(); ++i) knobs[i]->setKnobValue(CGFloat((n * 7 + i * 13) % 101) / 100);
    });
}
BENCHMARK(ImageKnobsRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
