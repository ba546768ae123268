// A 1024 × 768 screen of 20 knobs, 10 sliders and 10 titled buttons redrawn headless on the frame
// clock, at scale 1 and 2. Each run also replays the Cairo and Pango calls of one such frame
// directly (captured once from the same views), so the view layer's cost shows as a ratio.
// Counters: ms_per_frame, direct_ms_per_frame, ratio (aims: under 16 ms, at most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "brindle/ui/BRButton.hpp"
#include "brindle/ui/BRRotaryKnob.hpp"
#include "brindle/ui/BRSlider.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "CairoReplay.hpp"

namespace {

using cairo_replay::FrameCapture;
using cairo_replay::replay;

// The window, the capture and the Cairo target all take this one size, so both timings cover the
// same area.
constexpr CGSize kScreen{1024, 768};

// The controls are also children of the window. This second list lets the benchmark reach each of
// the 40 directly to mark it for redrawing.
struct Screen {
    std::shared_ptr<UIWindow> window;
    std::vector<std::shared_ptr<UIView>> controls;
};

// Builds the window and places three groups that don't overlap: knobs at the upper left, sliders
// at the right, buttons along the bottom. The callbacks do nothing, so no handler's work enters
// the timing.
Screen makeScreen(CGFloat scale) {
    Screen s;
    s.window = std::make_shared<UIWindow>(CGRect{{0, 0}, kScreen}, scale);
    s.window->setBackgroundColor(BRStylist::sharedInstance().bgColor());
    s.window->makeKeyAndVisible();
    auto noop = [](double) {};
    for (int i = 0; i < 20; ++i) {
        // Five knobs to a row; i / 5 is integer division and gives the row. Knob 19 is at column
        // 4, row 3, so x = 550 and y = 415, and it ends at x = 680, short of the sliders at 700.
        CGRect f{10 + (i % 5) * 135.0, 10 + (i / 5) * 135.0, 130, 130};
        auto knob = std::make_shared<BRRotaryKnob>("Knob " + std::to_string(i + 1), i / 19.0,
                                                   ClosedRange<double>{0, 1}, 1, "%0.2f",
                                                   BRStylist::sharedInstance().nextColor(), f, noop);
        s.controls.push_back(knob);
    }
    for (int i = 0; i < 10; ++i) {
        // The last slider starts at y = 532 and ends at 586, above the buttons at 700.
        CGRect f{700, 10 + i * 58.0, 310, 54};
        auto slider = std::make_shared<BRSlider>("Slider " + std::to_string(i + 1), i / 9.0,
                                                 ClosedRange<double>{0, 1}, 1, "%0.3f",
                                                 BRStylist::sharedInstance().nextColor(), f, noop);
        slider->setFontSize(16);
        // Every other control gets the round style, here and for the buttons, so a frame draws
        // both styles of each.
        if (i % 2) slider->sliderStyle = BRSliderStyle::roundIndicator;
        s.controls.push_back(slider);
    }
    for (int i = 0; i < 10; ++i) {
        CGRect f{10 + i * 100.0, 700, 92, 44};
        auto button = std::make_shared<BRButton>("Title " + std::to_string(i + 1),
                                                 BRStylist::sharedInstance().nextColor(), f, [](BRButton&) {});
        button->setFont(UIFont::boldSystemFont(16));
        if (i % 2) button->setStyle(BRButtonStyle::round);
        s.controls.push_back(button);
    }
    for (auto& c : s.controls) s.window->addSubview(c);
    return s;
}

void UIRedraw(benchmark::State& state) {
    const CGFloat scale = CGFloat(state.range(0));
    // Must come before makeScreen, which takes its colours in turn from this shared stylist.
    BRStylist::sharedInstance().resetForTesting();
    TestClock clock(100);
    Screen screen = makeScreen(scale);
    RunLoop::main().runFor(0.1);  // the first frames: layout, caches

    // Read after the warm-up, so the difference below counts the loop's frames alone.
    const std::size_t before = screen.window->frameCount();
    auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (auto& c : screen.controls) c->setNeedsDisplay();
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();  // the frame clock's frame
    }
    const auto frames = state.iterations();
    double framework =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() / double(frames);
    // One iteration must give exactly one frame. An extra frame fails this test just as a missing
    // one does, since either would make the average meaningless.
    if (screen.window->frameCount() - before != std::size_t(frames)) state.SkipWithError("a frame was not drawn");

    // The same frame's calls, issued directly, as many times (within a second or so).
    FrameCapture capture(kScreen, scale);
    capture.saveGState();
    capture.clip(CGRect{{0, 0}, kScreen});
    screen.window->drawHierarchy(capture);
    capture.restoreGState();
    CGCairoContext target(kScreen, scale);
    cairo_t* cr = target.cairo();
    const int w = target.pixelWidth(), h = target.pixelHeight();
    // The replay has its own average, so it may run fewer times: 1000 iterations give 300 replays,
    // 40 give 40.
    const auto n = std::min<benchmark::IterationCount>(frames, 300);
    auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < n; ++i) {
        replay(cr, capture, w, h);
        // Flushing finishes any pending drawing, so its cost falls inside the timed span.
        cairo_surface_flush(target.surface());
    }
    double direct = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;

    state.counters["ms_per_frame"] = framework;
    state.counters["direct_ms_per_frame"] = direct;
    // Both are milliseconds per frame: 6 against 4 gives 1.5.
    state.counters["ratio"] = framework / direct;
    state.counters["calls"] = double(capture.steps.size());
}
BENCHMARK(UIRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
