// The instrument's effect chain, kernel by kernel and as a whole: tremolo → phaser → auto-pan →
// stereo delay → Costello reverb → booster → DC block, rendered in place in 256-frame cycles.
// `frame_time` is the time per stereo frame (aim for the whole chain: under 150 ns).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "brindle/kernels/delays/BRStereoDelayDSP.hpp"
#include "brindle/kernels/filters/BRDCBlockDSP.hpp"
#include "brindle/kernels/gain/BRBoosterDSP.hpp"
#include "brindle/kernels/modulation/BRAutoPannerDSP.hpp"
#include "brindle/kernels/modulation/BRPhaserDSP.hpp"
#include "brindle/kernels/modulation/BRTremoloDSP.hpp"
#include "brindle/kernels/reverbs/BRCostelloReverbDSP.hpp"

namespace {
constexpr std::uint32_t kFrames = 256;
constexpr double kRate = 44100;

void sendPositiveSine(BRDSPBase& k) {
    k.setupWaveform(4096);
    for (std::uint32_t i = 0; i < 4096; ++i)
        k.setWaveformValue(i, static_cast<float>(0.5 + 0.5 * std::sin(2 * std::numbers::pi * i / 4096)));
}

// The chain's kernels as the instrument sets them: created by their factories, tables sent, then
// the render-resource init and reset.
std::unique_ptr<BRDSPBase> make(int which) {
    std::unique_ptr<BRDSPBase> k;
    switch (which) {
        case 0:
            k.reset(createTremoloDSP(2, kRate));
            sendPositiveSine(*k);
            k->setParameter(0, 4.0f, true);
            k->setParameter(1, 0.5f, true);
            break;
        case 1: k.reset(createPhaserDSP(2, kRate)); break;
        case 2:
            k.reset(createAutoPannerDSP(2, kRate));
            sendPositiveSine(*k);
            k->setParameter(0, 0.5f, true);
            k->setParameter(1, 0.6f, true);
            break;
        case 3:
            k.reset(createStereoDelayDSP(2, kRate));
            k->setParameter(0, 0.35f, true);
            k->setParameter(1, 0.4f, true);
            k->setParameter(2, 0.7f, true);
            k->setParameter(3, 1.0f, true);
            break;
        case 4:
            k.reset(createCostelloReverbDSP(2, kRate));
            k->setParameter(0, 0.85f, true);
            k->setParameter(1, 8000.0f, true);
            break;
        case 5: k.reset(createBoosterDSP(2, kRate)); break;
        default: k.reset(createDCBlockDSP(2, kRate)); break;
    }
    k->init(2, kRate);
    k->reset();
    return k;
}

constexpr const char* kNames[] = {"tremolo", "phaser", "autoPanner", "stereoDelay", "costelloReverb", "booster",
                                  "dcBlock"};
constexpr int kChainLength = 7;

// Renders the given kernels in place over one stereo buffer fed with fresh noise each cycle.
void runChain(benchmark::State& state, int first, int last) {
    std::vector<std::unique_ptr<BRDSPBase>> chain;
    for (int i = first; i <= last; ++i) chain.push_back(make(i));
    auto buffers = AudioBufferListCreate(2, kFrames * 4);
    std::vector<float> source(2 * kFrames);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    for (auto& s : source) s = d(rng);
    AudioTimeStamp ts{};
    for (auto _ : state) {
        for (std::uint32_t c = 0; c < 2; ++c)
            std::memcpy(AudioBufferListChannel(buffers.get(), c), source.data() + c * kFrames, kFrames * 4);
        for (auto& k : chain) {
            k->setBuffers(buffers.get(), buffers.get());
            k->processWithEvents(&ts, kFrames, nullptr);
        }
        ts.mSampleTime += kFrames;
        benchmark::DoNotOptimize(AudioBufferListChannel(buffers.get(), 1)[kFrames - 1]);
    }
    state.counters["frame_time"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EffectChainKernel(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    state.SetLabel(kNames[which]);
    runChain(state, which, which);
}
BENCHMARK(BM_EffectChainKernel)->DenseRange(0, kChainLength - 1);

void BM_EffectChainWhole(benchmark::State& state) { runChain(state, 0, kChainLength - 1); }
BENCHMARK(BM_EffectChainWhole);

}  // namespace
