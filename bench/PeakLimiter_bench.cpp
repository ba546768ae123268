// The peak limiter while it limits: stereo at 44.1 kHz, a loud signal over the ceiling most of
// the time, in 256- and 32-frame cycles. Each round renders the same stretch through the unit and
// through the earlier per-frame loop (kept as the reference), alternately, on the thread's CPU
// clock; `ns_per_frame` is the unit's, `old_ns_per_frame` the earlier loop's, `ratio` new/old.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <vector>

#include "platform/audiotoolbox/AUPeakLimiter.hpp"
#include "platform/testing/AUPeakLimiterReference.hpp"
#include "bench/ThreadClock.hpp"

namespace {
constexpr double kRate = 44100;
constexpr std::size_t kStretch = 8192;

struct Limiter : AUPeakLimiter {
    using AUPeakLimiter::AUPeakLimiter;
    using AUPeakLimiter::process;
};

void BM_PeakLimiterLimiting(benchmark::State& state) {
    const auto cycle = static_cast<std::uint32_t>(state.range(0));
    AUBuiltInEffect::registerAll();
    AudioComponentDescription desc{};
    desc.componentType = 0x61756678;  // 'aufx'
    desc.componentSubType = AUPeakLimiter::kSubType;
    desc.componentManufacturer = 0x6170706C;  // 'appl'
    Limiter unit(desc);
    unit.setValueForID(2, 6);  // +6 dB
    unit.setMaximumFramesToRender(512);
    unit.allocateRenderResources();
    AUPeakLimiterReference old;
    old.prepare(kRate, 2);

    // Two chords of sines with a slow swell, peaks near 1.2 to 2.4 before the pre-gain.
    std::vector<float> left(kStretch), right(kStretch), outL(kStretch), outR(kStretch);
    for (std::size_t i = 0; i < kStretch; ++i) {
        const double t = double(i) / kRate, swell = 0.8 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t);
        left[i] = float(swell * (0.6 * std::sin(2 * std::numbers::pi * 220 * t) + 0.4 * std::sin(2 * std::numbers::pi * 331 * t)));
        right[i] = float(swell * (0.5 * std::sin(2 * std::numbers::pi * 165 * t) + 0.5 * std::sin(2 * std::numbers::pi * 440 * t)));
    }
    const auto run = [&](auto&& process) {
        const double start = 1e-9 * threadCpuNanoseconds();
        for (std::size_t at = 0; at < kStretch; at += cycle) {
            const float* in[2] = {left.data() + at, right.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            process(in, out, std::uint32_t(std::min<std::size_t>(cycle, kStretch - at)));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        return 1e-9 * threadCpuNanoseconds() - start;
    };
    double fresh = 0, earlier = 0;
    for (auto _ : state) {
        fresh += run([&](const float* const* in, float* const* out, std::uint32_t n) { unit.process(in, out, 2, n); });
        earlier += run([&](const float* const* in, float* const* out, std::uint32_t n) {
            old.process(in, out, 2, n, unit.value(0), unit.value(1), unit.value(2));
        });
    }
    const double frames = double(state.iterations()) * double(kStretch);
    state.counters["ns_per_frame"] = 1e9 * fresh / frames;
    state.counters["old_ns_per_frame"] = 1e9 * earlier / frames;
    state.counters["ratio"] = fresh / earlier;
    unit.deallocateRenderResources();
}
BENCHMARK(BM_PeakLimiterLimiting)->Arg(256)->Arg(32);
}  // namespace
