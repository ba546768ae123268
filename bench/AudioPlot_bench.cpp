// A 1024-point waveform plot in a headless 1024 × 256 window, updated and redrawn at 60 Hz on the
// frame clock, against stroking the same 1024-point line straight into Cairo on a surface of the
// same size, in the same run. Counters: ms_per_frame, direct_ms_per_frame, ratio (aims: under
// 2 ms, at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <cairo.h>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/AudioPlotView.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
constexpr CGSize kSize{1024, 256};
constexpr std::uint32_t kPoints = 1024;

std::vector<float> sine(int frame) {
    std::vector<float> s(kPoints);
    // Four periods span the 1024 points, so one period is 256 points, and each frame shifts the
    // wave by 7. The 16 buffers made below shift by 0 to 105 points, less than a period, so no two
    // hold the same wave.
    for (std::uint32_t i = 0; i < kPoints; ++i) s[i] = 0.8f * float(std::sin(2 * M_PI * (i + frame * 7) * 4 / kPoints));
    return s;
}

void AudioPlotRedraw(benchmark::State& state) {
    TestClock clock(100);
    auto window = std::make_shared<UIWindow>(CGRect{{0, 0}, kSize}, 1);
    window->makeKeyAndVisible();
    auto plot = std::make_shared<AudioPlotView>(CGRect{{0, 0}, kSize});
    plot->setBackgroundColor(UIColor::white());
    window->addSubview(plot);
    RunLoop::main().runFor(0.1);

    std::vector<std::vector<float>> buffers;
    for (int i = 0; i < 16; ++i) buffers.push_back(sine(i));
    // Read after the loop has run for a while, so that drawing caused by showing the window is not
    // counted as a benchmark frame.
    const std::size_t before = plot->drawCount();
    int frame = 0;
    auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        plot->updateBuffer(buffers[std::size_t(frame++ % 16)].data(), kPoints);
        // The test clock moves only by hand: one step makes a 60 Hz frame due, and running the
        // loop until idle lets the redraw happen inside the timed pass.
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();
    }
    const auto frames = state.iterations();
    const double framework =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() / double(frames);
    // One missing draw is tolerated: with 600 iterations, 599 draws pass and 598 report an error.
    if (plot->drawCount() - before + 1 < std::size_t(frames)) state.SkipWithError("a frame was not drawn");

    CGCairoContext target(kSize, 1);
    cairo_t* cr = target.cairo();
    const auto n = std::min<benchmark::IterationCount>(frames, 600);
    auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount f = 0; f < n; ++f) {
        const auto& s = buffers[std::size_t(f % 16)];
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, kSize.width, kSize.height);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_set_line_width(cr, 1);
        // Sample 0 lands on y = 128 and 0.8 on 25.6, since y grows downwards; dx is 1024 / 1023,
        // so the last point meets the right edge.
        const double dx = kSize.width / (kPoints - 1), mid = kSize.height / 2;
        cairo_move_to(cr, 0, mid - s[0] * mid);
        for (std::uint32_t i = 1; i < kPoints; ++i) cairo_line_to(cr, i * dx, mid - s[i] * mid);
        cairo_stroke(cr);
        // Finishes any pending drawing on the surface, so its cost falls inside the measured time.
        cairo_surface_flush(target.surface());
    }
    const double direct = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / double(n);

    state.counters["ms_per_frame"] = framework;
    state.counters["direct_ms_per_frame"] = direct;
    state.counters["ratio"] = framework / direct;
}
BENCHMARK(AudioPlotRedraw)->Unit(benchmark::kMillisecond);
}  // namespace
