// The instrument's controls redrawn headless on the frame clock: a full keyboard (two octaves,
// 1024 × 84, keys changing each frame) and a pane's worth of 18 image knobs (each turned each
// frame), at scale 2. Each run also replays the Cairo and Pango calls of one such frame directly
// (captured from the same views), so the view layer's cost shows as a ratio.
// Counters: ms_per_frame, direct_ms_per_frame, ratio (aims: at most 1.5; the keyboard under 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "RedrawMeasure.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"

namespace {

using redraw_bench::measure;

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
