// The instrument's root screen with its main pane showing and the output plot running, redrawn
// in full each frame on the frame clock (every view marked), at scale 1 and 2; the instrument
// renders a frame's worth of audio offline between frames so the plot has a signal. Each run
// also replays the Cairo and Pango calls of one such frame directly, so the view layer's cost
// shows as a ratio.
// Counters: ms_per_frame, direct_ms_per_frame, ratio (aims: under 16 ms, ratio at most 1.5), and
// off_pixels: how many of the replay's pixels differ from the views' frame by more than a shade
// (the run fails past one in a thousand, as the ratio would then compare different work).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CairoReplay.hpp"
#include "RedrawMeasure.hpp"
#include "RootRig.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/screens/ParentController.hpp"

namespace {

void markAll(const std::shared_ptr<UIView>& v) {
    v->setNeedsDisplay();
    for (const auto& s : v->subviews()) markAll(s);
}

// Pixels of two same-sized ARGB32 images with a channel apart by more than 2 of 255.
std::size_t differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return std::size_t(-1);
    std::size_t off = 0;
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const auto* pb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((pa[x] >> shift) & 255) - int((pb[x] >> shift) & 255)) > 2) {
                    ++off;
                    break;
                }
    }
    return off;
}

void RootRedraw(benchmark::State& state) {
    const CGFloat scale = CGFloat(state.range(0));
    TestClock clock(100);
    RootRig rig;
    if (!rig.open(state, 1024, scale)) return;
    const auto& conductor = rig.conductor;
    const auto& engine = rig.engine;
    const auto& buffer = rig.buffer;
    const auto& window = rig.window;
    const auto& root = rig.root;
    if (const auto k = root->keyboardContainerView.lock()) k->setHidden(false);
    root->view()->setNeedsLayout();
    conductor->receivedMIDINoteOn(60, 100, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();
    }

    const std::size_t before = window->frameCount();
    auto began = std::chrono::steady_clock::now();
    double audioMs = 0;  // the instrument's offline render is not the screen's cost: taken out
    for (auto _ : state) {
        const auto audioStart = std::chrono::steady_clock::now();
        engine->renderOffline(735, *buffer);
        audioMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - audioStart).count();
        markAll(window);
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();
    }
    const auto frames = state.iterations();
    const double framework =
        (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() - audioMs) /
        double(frames);
    if (window->frameCount() - before != std::size_t(frames)) state.SkipWithError("a frame was not drawn");

    const auto drawn = window->snapshot();
    cairo_replay::FrameCapture capture(window->bounds().size, window->screenScale());
    window->drawHierarchy(capture);
    CGCairoContext target(window->bounds().size, window->screenScale());
    redraw_bench::report(state, framework,
                         redraw_bench::replayMs(capture, target, std::min<benchmark::IterationCount>(frames, 100)),
                         capture);
    const std::size_t off = differingPixels(drawn->surface(), target.surface());
    state.counters["off_pixels"] = double(off);
    if (off > std::size_t(target.pixelWidth()) * std::size_t(target.pixelHeight()) / 1000)
        state.SkipWithError("the replay does not draw the views' frame");

}
BENCHMARK(RootRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
