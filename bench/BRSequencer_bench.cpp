// The step sequencer's kernel rendering 256-frame cycles of one track holding 10,000 notes and
// 10,000 raw events, beside a plain linear scan of the same precomputed sample positions (note-ons,
// note-offs and events) for the same windows. The kernel has no target, so both measure finding
// what falls into each window. Both report nanoseconds per cycle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "brindle/sequencing/BRSequencerEngineDSPKernel.hpp"

namespace {

constexpr std::uint32_t kFrames = 256;
constexpr double kLength = 400;  // beats: 20,000 items over 200 s at 120 BPM
constexpr int kItems = 10000;

std::vector<double> beats(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> beat(0, kLength);
    std::vector<double> out(kItems);
    for (auto& b : out) b = beat(random);
    return out;
}

void fill(BRSequencerEngineDSPKernel& k) {
    BRSequencerEngineDSPKernel::EditBatch batch(k);
    k.setLength(kLength);
    const auto notes = beats(1), events = beats(2);
    for (int i = 0; i < kItems; ++i) {
        k.addMIDINote(static_cast<std::uint8_t>(36 + i % 48), 100, notes[static_cast<std::size_t>(i)], 0.25);
        k.addMIDIEvent(0xB0, 1, static_cast<std::uint8_t>(i % 128), events[static_cast<std::size_t>(i)]);
    }
}

void SequencerKernel(benchmark::State& state) {
    BRSequencerEngineDSPKernel kernel;
    fill(kernel);
    kernel.started = true;
    for (auto _ : state) kernel.process(kFrames, 0);
    state.counters["ns_per_cycle"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SequencerKernel);

void PlainLinearScan(benchmark::State& state) {
    BRSequencerEngineDSPKernel kernel;
    std::vector<std::int32_t> positions;
    for (double b : beats(1)) {
        positions.push_back(kernel.beatToSamples(b, 120));
        positions.push_back(kernel.beatToSamples(b + 0.25, 120));
    }
    for (double b : beats(2)) positions.push_back(kernel.beatToSamples(b, 120));
    const std::int64_t L = kernel.beatToSamples(kLength, 120);
    std::int64_t p = 0, hits = 0;
    for (auto _ : state) {
        const std::int64_t from = (p + kFrames) % L, to = from + kFrames;
        for (const std::int32_t t : positions)
            if ((t >= from && t < to) || (t + L >= from && t + L < to)) ++hits;
        p = (p + kFrames) % L;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["ns_per_cycle"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainLinearScan);

}  // namespace
