// The sampler core rendering 64 voices of stereo 44.1 kHz samples in 256-frame cycles, beside a
// plain linear-interpolation loop over the same data and the same voices through the sampler
// kernel (the node's render path), and the core in the form CPUs without AVX2 run. Read the
// voice_frame counter: time per voice per frame. BM_SamplerCoreCycles measures the core at short
// host cycles against 256-frame ones in alternated rounds and prints the ratios; BM_SamplerCorePairs
// measures voices rendered in pairs against one after the other. Both render as a render thread
// does, with flush-to-zero set.
#include "brindle/samplers/core/BRCoreSampler.hpp"
#include "brindle/samplers/core/SamplerVoice.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"
#include "bench/ThreadClock.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kVoices = 64;
constexpr int kFrames = 256;
constexpr int kSampleFrames = 4 * 44100;
constexpr int kFirstKey = 30;

struct Fixture {
    std::vector<std::vector<float>> planar;  // one stereo sample per voice, L block then R block
    std::vector<double> increment;

    Fixture() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (int v = 0; v < kVoices; ++v) {
            std::vector<float> d(2 * kSampleFrames);
            for (int i = 0; i < kSampleFrames; ++i) {
                float tone = 0.5f * std::sin(2.0f * 3.14159265f * 261.626f * i / 44100.0f);
                d[i] = tone + noise(rng);
                d[kSampleFrames + i] = tone - noise(rng);
            }
            planar.push_back(std::move(d));
            // Each key plays its own sample, rooted at 60.
            increment.push_back(std::exp2((kFirstKey + v - 60) / 12.0));
        }
    }
};

const Fixture& fixture() {
    static Fixture f;
    return f;
}

BRSampleDataDescriptor voiceSample(int v) {
    const Fixture& f = fixture();
    BRSampleDataDescriptor d{};
    d.sampleDescriptor.noteNumber = 60;
    d.sampleDescriptor.noteFrequency = 261.626f;
    d.sampleDescriptor.minimumNoteNumber = d.sampleDescriptor.maximumNoteNumber = kFirstKey + v;
    d.sampleDescriptor.minimumVelocity = d.sampleDescriptor.maximumVelocity = -1;
    d.sampleDescriptor.isLooping = true;
    d.sampleDescriptor.loopStartPoint = 0.1f;
    d.sampleDescriptor.loopEndPoint = 0.9f;
    d.sampleRate = 44100.0f;
    d.channelCount = 2;
    d.sampleCount = kSampleFrames;
    d.data = const_cast<float*>(f.planar[v].data());
    return d;
}

// `voices` of the 64 keys, spread over them.
std::unique_ptr<BRCoreSampler> makeSampler(bool filter, int voices = kVoices) {
    auto s = std::make_unique<BRCoreSampler>();
    s->init(44100.0);
    for (int v = 0; v < kVoices; ++v) {
        BRSampleDataDescriptor d = voiceSample(v);
        s->loadSampleData(d);
    }
    s->buildKeyMap();
    s->filterEnable = filter;
    s->filterCutoff = 2.0f;
    s->filterResonance = 0.7f;
    s->setADSRAttackDurationSeconds(0.01f);
    s->setADSRDecayDurationSeconds(0.2f);
    s->setADSRSustainFraction(0.8f);
    s->setFilterAttackDurationSeconds(0.05f);
    s->setFilterDecayDurationSeconds(0.5f);
    s->setFilterSustainFraction(0.5f);
    for (int i = 0; i < voices; ++i) s->playNote(kFirstKey + (i * kVoices + kVoices / 2) / voices, 100);
    return s;
}

void reportPerVoiceFrame(benchmark::State& state) {
    state.counters["voice_frame"] = benchmark::Counter(
        static_cast<double>(kVoices) * kFrames,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void samplerCore(benchmark::State& state, bool filter) {
    auto s = makeSampler(filter);
    std::vector<float> l(kFrames), r(kFrames);
    float* bufs[2] = {l.data(), r.data()};
    for (auto _ : state) {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        s->render(2, kFrames, bufs);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    reportPerVoiceFrame(state);
}

void BM_SamplerCoreFilterOff(benchmark::State& state) { samplerCore(state, false); }
void BM_SamplerCoreFilterOn(benchmark::State& state) { samplerCore(state, true); }

// The form CPUs without AVX2 run.
void samplerCoreBaseline(benchmark::State& state, bool filter) {
    const bool saved = BrindleCore::SamplerVoice::useWideKernels;
    BrindleCore::SamplerVoice::useWideKernels = false;
    samplerCore(state, filter);
    BrindleCore::SamplerVoice::useWideKernels = saved;
}
void BM_SamplerCoreBaselineFilterOff(benchmark::State& state) { samplerCoreBaseline(state, false); }
void BM_SamplerCoreBaselineFilterOn(benchmark::State& state) { samplerCoreBaseline(state, true); }

// Medians, per variant and cycle size, of the core's ns per voice-frame over alternated rounds on
// the same voices (128 voices: two cores, as the instrument's two layers), by the thread's CPU time;
// `variant(v)` sets variant v up before its round.
template <std::size_t Cycles, class Variant>
std::vector<std::array<double, Cycles>> medianRounds(benchmark::State& state, const std::array<unsigned, Cycles>& cycles,
                                                     int variants, Variant variant) {
    const int voices = static_cast<int>(state.range(0));
    const bool filter = state.range(1) != 0;
    constexpr unsigned span = 4 * 256;  // frames per cycle size per round
    const int cores = voices > kVoices ? 2 : 1;
    std::vector<std::unique_ptr<BRCoreSampler>> samplers;
    for (int c = 0; c < cores; ++c) samplers.push_back(makeSampler(filter, voices / cores));
    std::vector<float> l(span), r(span);
    auto renderSpan = [&](unsigned cycle) {
        for (unsigned at = 0; at < span; at += cycle) {
            float* bufs[2] = {l.data() + at, r.data() + at};
            for (auto& s : samplers) s->render(2, cycle, bufs);
        }
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    };
    // As on a render thread, which keeps flush-to-zero set: the core then leaves the mode alone.
    const ScopedFlushToZero ftz;
    // Past the attack and decay, so every round renders the same steady sound.
    for (int k = 0; k < 44100 / static_cast<int>(span); ++k) renderSpan(256);
    const auto now = threadCpuNanoseconds;
    std::vector<std::array<std::vector<double>, Cycles>> rounds(variants);
    for (auto _ : state) {
        for (int v = 0; v < variants; ++v) {
            variant(v);
            for (std::size_t c = 0; c < Cycles; ++c) {
                std::fill(l.begin(), l.end(), 0.0f);
                std::fill(r.begin(), r.end(), 0.0f);
                const double t0 = now();
                renderSpan(cycles[c]);
                rounds[v][c].push_back((now() - t0) / (static_cast<double>(span) * voices));
            }
        }
    }
    variant(0);
    std::vector<std::array<double, Cycles>> ns(variants);
    for (int v = 0; v < variants; ++v)
        for (std::size_t c = 0; c < Cycles; ++c) ns[v][c] = medianOf(rounds[v][c]);
    return ns;
}

// The core at host cycles of 16, 32, 64 and 256 frames. Counters: ns per voice-frame at each cycle
// (ns16 ... ns256) and the ratios r16 = ns16 / ns256 and so on.
void BM_SamplerCoreCycles(benchmark::State& state) {
    constexpr std::array<unsigned, 4> cycles{16, 32, 64, 256};
    const auto ns = medianRounds(state, cycles, 1, [](int) {})[0];
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        state.counters["ns" + std::to_string(cycles[c])] = ns[c];
        if (c + 1 < cycles.size()) state.counters["r" + std::to_string(cycles[c])] = ns[c] / ns.back();
    }
}

// Voices rendered in pairs, their filters side by side, against one voice after the other, in
// alternated rounds. Counters: ns per voice-frame of each (pairN, singleN) and pN = pairN / singleN.
void BM_SamplerCorePairs(benchmark::State& state) {
    constexpr std::array<unsigned, 3> cycles{16, 32, 256};
    const auto ns = medianRounds(state, cycles, 2, [](int v) { BrindleCore::SamplerVoice::usePairs = v == 0; });
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        const std::string n = std::to_string(cycles[c]);
        state.counters["pair" + n] = ns[0][c];
        state.counters["single" + n] = ns[1][c];
        state.counters["p" + n] = ns[0][c] / ns[1][c];
    }
}

// The same voices and settings through the kernel's render call, filter on.
void BM_SamplerNodeFilterOn(benchmark::State& state) {
    BRSamplerDSP dsp;
    dsp.init(2, 44100.0);
    for (int v = 0; v < kVoices; ++v) {
        BRSampleDataDescriptor d = voiceSample(v);
        doBRSamplerLoadData(&dsp, &d);
    }
    doBRSamplerBuildKeyMap(&dsp);
    using P = BRSamplerParameter;
    auto set = [&](P p, float value) { dsp.setParameter(static_cast<AUParameterAddress>(p), value, true); };
    set(P::filterEnable, 1);
    set(P::filterCutoff, 2.0f);
    set(P::filterResonance, -20.0f * std::log10(0.7f));  // a damping of 0.7, as in the core case
    set(P::pitchADSRSemitones, 0);
    set(P::attackDuration, 0.01f);
    set(P::decayDuration, 0.2f);
    set(P::sustainLevel, 0.8f);
    set(P::filterAttackDuration, 0.05f);
    set(P::filterDecayDuration, 0.5f);
    set(P::filterSustainLevel, 0.5f);
    for (int v = 0; v < kVoices; ++v) doBRSamplerPlayNote(&dsp, kFirstKey + v, 100, 0);
    auto out = AudioBufferListCreate(2, kFrames * sizeof(float));
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    for (auto _ : state) {
        for (std::uint32_t c = 0; c < 2; ++c) std::fill_n(AudioBufferListChannel(out.get(), c), kFrames, 0.0f);
        dsp.setBuffers(nullptr, out.get());
        dsp.processWithEvents(&ts, kFrames, nullptr);
        ts.mSampleTime += kFrames;
        benchmark::DoNotOptimize(AudioBufferListChannel(out.get(), 0));
    }
    reportPerVoiceFrame(state);
}

// The baseline: read each voice's stereo sample with linear interpolation and a loop wrap.
void BM_PlainLinearInterpolation(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<double> pos(kVoices, 0.0);
    const double loopStart = 0.1 * (kSampleFrames - 1), loopEnd = 0.9 * (kSampleFrames - 1);
    std::vector<float> l(kFrames), r(kFrames);
    for (auto _ : state) {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            const float* dl = f.planar[v].data();
            const float* dr = dl + kSampleFrames;
            const double step = f.increment[v];
            double p = pos[v];
            for (int k = 0; k < kFrames; ++k) {
                const auto i = static_cast<std::size_t>(p);
                const double t = p - static_cast<double>(i);
                l[k] += static_cast<float>((1.0 - t) * dl[i] + t * dl[i + 1]);
                r[k] += static_cast<float>((1.0 - t) * dr[i] + t * dr[i + 1]);
                p += step;
                if (p > loopEnd) p = p - loopEnd + loopStart;
            }
            pos[v] = p;
        }
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    reportPerVoiceFrame(state);
}

}  // namespace

BENCHMARK(BM_PlainLinearInterpolation);
BENCHMARK(BM_SamplerCoreFilterOff);
BENCHMARK(BM_SamplerCoreFilterOn);
BENCHMARK(BM_SamplerNodeFilterOn);
BENCHMARK(BM_SamplerCoreBaselineFilterOff);
BENCHMARK(BM_SamplerCoreBaselineFilterOn);
BENCHMARK(BM_SamplerCoreCycles)
    ->ArgNames({"voices", "filter"})
    ->ArgsProduct({{1, 8, 64, 128}, {0, 1}})
    ->MinTime(0.5);
BENCHMARK(BM_SamplerCorePairs)->ArgNames({"voices", "filter"})->ArgsProduct({{8, 64}, {0, 1}})->MinTime(0.5);
