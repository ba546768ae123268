// 16 held notes of the oscillator bank and of the pulse-width filter synth, rendered in 256-frame
// cycles, against plain loops running the same kit modules per voice. Each reports its time per
// voice-frame ("per_voice_frame").
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"
#include "brindle/kernels/synths/BRFilterSynthAudioUnit.hpp"
#include "platform/soundpipe/sp_adsr.hpp"
#include "platform/soundpipe/sp_blsquare.hpp"
#include "platform/soundpipe/sp_moogladder.hpp"
#include "platform/soundpipe/sp_osc.hpp"

namespace {
constexpr int kVoices = 16;
constexpr std::uint32_t kFrames = 256;
constexpr std::uint32_t kTableSize = 4096;

// Every bench here renders 16 × 256 = 4096 voice-frames per iteration, so the results compare
// directly; a cycle of 40.96 µs reads as 10 ns. Changing the voices or frames in one bench alone
// would break that.
void perVoiceFrame(benchmark::State& state) {
    state.counters["per_voice_frame"] = benchmark::Counter(double(state.iterations()) * kVoices * kFrames,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Semitone steps up from 110 Hz: voice 0 is 110, voice 12 is 220 and voice 15 about 262. The units
// and the plain loops both take their pitches from here.
float noteFrequency(int v) { return static_cast<float>(110.0 * std::exp2(v / 12.0)); }

// Works for any unit with these three calls. The caller sets waveform and parameters first; the
// notes started here are never stopped, so every timed cycle carries all 16 voices.
template <class Unit>
void renderUnit(benchmark::State& state, Unit& unit) {
    auto out = AudioBufferListCreate(2, kFrames * 4);
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    unit.allocateRenderResourcesAndReturnError(nullptr);
    // Each voice gets its own note number, 40 to 55, and its pitch is passed explicitly rather
    // than left to follow from that number.
    for (int v = 0; v < kVoices; ++v) unit.startNote(static_cast<std::uint8_t>(40 + v), 100, noteFrequency(v));
    AudioUnitRenderActionFlags flags = 0;
    const auto& render = unit.renderBlock();
    for (auto _ : state) {
        render(&flags, &ts, kFrames, 0, out.get(), {});
        // Moves the timeline on by one cycle, so successive renders are contiguous instead of
        // repeating the same sample time.
        ts.mSampleTime += kFrames;
        benchmark::DoNotOptimize(AudioBufferListChannel(out.get(), 0)[0]);
    }
    perVoiceFrame(state);
}

void BM_OscillatorBank(benchmark::State& state) {
    BROscillatorBankAudioUnit unit(BRComponentDescription::instrument("obnk"));
    unit.setupWaveform(kTableSize);
    // One sine period over the table (entry 1024 is the peak, 1), with the value passed first and
    // the index second. The plain loop fills its table by the same formula.
    for (std::uint32_t i = 0; i < kTableSize; ++i) unit.setWaveformValue(std::sin(6.2831853f * i / kTableSize), i);
    renderUnit(state, unit);
}

void BM_PlainOscillatorLoop(benchmark::State& state) {
    sp_data* sp = nullptr;
    sp_create(&sp);
    sp_ftbl* table = nullptr;
    sp_ftbl_create(sp, &table, kTableSize);
    for (std::uint32_t i = 0; i < kTableSize; ++i) table->tbl[i] = std::sin(6.2831853f * i / kTableSize);
    std::vector<sp_osc*> oscs(kVoices);
    std::vector<sp_adsr*> envelopes(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        sp_osc_create(&oscs[v]);
        sp_osc_init(sp, oscs[v], table, 0);
        // Set after init, which writes its own defaults into these fields.
        oscs[v]->freq = noteFrequency(v);
        oscs[v]->amp = 0.6f;
        sp_adsr_create(&envelopes[v]);
        sp_adsr_init(sp, envelopes[v]);
    }
    std::vector<float> left(kFrames), right(kFrames);
    // Held at 1 throughout, so the envelopes never enter their release, like the held notes in
    // renderUnit.
    float gate = 1;
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        // Each voice runs through the whole cycle before the next one starts and adds to `left`,
        // which is why the buffer is cleared first.
        for (int v = 0; v < kVoices; ++v)
            for (std::uint32_t i = 0; i < kFrames; ++i) {
                float level = 0, s = 0;
                sp_adsr_compute(sp, envelopes[v], &gate, &level);
                sp_osc_compute(sp, oscs[v], nullptr, &s);
                left[i] += level * s;
            }
        // Assigns right to left: `left` is halved in place and the result copied, so a sum of 1.2
        // becomes 0.6 in both channels.
        for (std::uint32_t i = 0; i < kFrames; ++i) right[i] = left[i] *= 0.5f;
        benchmark::DoNotOptimize(right[0]);
    }
    perVoiceFrame(state);
    for (int v = 0; v < kVoices; ++v) {
        sp_osc_destroy(&oscs[v]);
        sp_adsr_destroy(&envelopes[v]);
    }
    // The table goes after the oscillators that point to it, and the sp_data goes last.
    sp_ftbl_destroy(&table);
    sp_destroy(&sp);
}

void BM_PWMFilterSynth(benchmark::State& state) {
    BRPWMOscillatorFilterSynthAudioUnit unit(BRComponentDescription::instrument("pwfs"));
    unit.setFilterCutoffFrequency(2000);
    unit.setFilterEnvelopeStrength(0.5f);
    // Only the modulated:1 run turns on vibrato and the filter LFO. The plain loop has neither, so
    // modulated:0 is the run to compare it with.
    if (state.range(0)) {
        unit.setVibratoDepth(0.5f);
        unit.setVibratoRate(5);
        unit.setFilterLFODepth(0.5f);
        unit.setFilterLFORate(3);
    }
    renderUnit(state, unit);
}

void BM_PlainPWMFilterLoop(benchmark::State& state) {
    sp_data* sp = nullptr;
    sp_create(&sp);
    // Holds raw Soundpipe pointers and has no destructor; the loop at the end of the bench frees
    // them.
    struct Voice {
        sp_blsquare* osc;
        sp_adsr *amp, *filter, *pitch;
        sp_moogladder* lowPass;
    };
    std::vector<Voice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        auto& x = voices[v];
        sp_blsquare_create(&x.osc);
        sp_blsquare_init(sp, x.osc);
        x.osc->freq = noteFrequency(v);
        x.osc->amp = 0.8f;
        // Iterates over the addresses of the pointers, because create stores the new module
        // through them.
        for (sp_adsr** e : {&x.amp, &x.filter, &x.pitch}) {
            sp_adsr_create(e);
            sp_adsr_init(sp, *e);
        }
        sp_moogladder_create(&x.lowPass);
        sp_moogladder_init(sp, x.lowPass);
        x.lowPass->res = 0;
    }
    std::vector<float> left(kFrames), right(kFrames);
    float gate = 1;
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        for (auto& x : voices)
            for (std::uint32_t i = 0; i < kFrames; ++i) {
                float level = 0, p = 0, f = 0, s = 0, y = 0;
                sp_adsr_compute(sp, x.amp, &gate, &level);
                sp_adsr_compute(sp, x.pitch, &gate, &p);
                sp_blsquare_compute(sp, x.osc, nullptr, &s);
                sp_adsr_compute(sp, x.filter, &gate, &f);
                // Uses the cutoff of 2000 and strength of 0.5 that BM_PWMFilterSynth sets, so
                // change them together. An envelope of 0 gives 2000 Hz and 1 gives 2000 + 0.5 ×
                // 20050 = 12025 Hz. It is set per sample, before the filter runs.
                x.lowPass->freq = 2000 + 0.5f * f * (22050 - 2000);
                sp_moogladder_compute(sp, x.lowPass, &s, &y);
                left[i] += level * y;
            }
        for (std::uint32_t i = 0; i < kFrames; ++i) right[i] = left[i] *= 0.5f;
        benchmark::DoNotOptimize(right[0]);
    }
    perVoiceFrame(state);
    for (auto& x : voices) {
        sp_blsquare_destroy(&x.osc);
        for (sp_adsr** e : {&x.amp, &x.filter, &x.pitch}) sp_adsr_destroy(e);
        sp_moogladder_destroy(&x.lowPass);
    }
    sp_destroy(&sp);
}
}  // namespace

BENCHMARK(BM_OscillatorBank);
BENCHMARK(BM_PlainOscillatorLoop);
BENCHMARK(BM_PWMFilterSynth)->Arg(0)->ArgName("modulated");
BENCHMARK(BM_PWMFilterSynth)->Arg(1)->ArgName("modulated");
BENCHMARK(BM_PlainPWMFilterLoop);
