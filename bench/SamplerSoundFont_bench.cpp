// SoundFont notes rendered through the system sampler unit (offline engine, 256-frame cycles)
// beside FluidSynth's own render call on the same notes with the same settings. Read the frame
// counter: time per output frame; the aim is the sampler at most 1.2 times FluidSynth's own.
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/testing/SoundFontBytes.hpp"

namespace {

// Frames per iteration in both benchmarks, and also the largest block the engine is told to
// expect.
constexpr int kFrames = 256;
constexpr int kNotes = 16;

// The static's initializer runs on the first call only, so the font is written once and both
// benchmarks load the same file. The temporary stream closes at the end of its statement, which
// puts the bytes on disk before the path is returned.
const std::string& fontPath() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "sampler-bench-sine.sf2").string();
        std::ofstream(p, std::ios::binary) << sf2testing::soundFont({{0, 0}});
        return p;
    }();
    return path;
}

void SamplerUnit(benchmark::State& state) {
    auto engine = std::make_shared<AVAudioEngine>();
    auto sampler = std::make_shared<AVAudioUnitSampler>();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                      kFrames);
    engine->attach(sampler);
    engine->connect(sampler, engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
    engine->start();
    sampler->loadSoundBankInstrument(URL::fileURLWithPath(fontPath()), 0, 121, 0);
    // Keys 48 to 63 at velocity 100, the same chord FluidSynthOwn plays, started outside the timed
    // loop.
    for (int n = 0; n < kNotes; ++n) sampler->startNote(static_cast<std::uint8_t>(48 + n), 100, 0);
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), kFrames);
    for (auto _ : state) {
        engine->renderOffline(kFrames, *buffer);
        benchmark::DoNotOptimize(buffer->floatChannelData()[0][0]);
    }
    // Rate and invert together give seconds per frame: 1000 iterations taking 10 ms are 256000
    // frames, or about 39 ns each.
    state.counters["frame"] = benchmark::Counter(double(state.iterations()) * kFrames,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine->stop();
}
BENCHMARK(SamplerUnit);

void FluidSynthOwn(benchmark::State& state) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    fluid_settings_setnum(settings, "synth.gain", 1.0);
    // Settings go in before the synth is created from them. With reverb and chorus off, the loop
    // times the voices alone; the API lock can go because one thread makes every call.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int id = fluid_synth_sfload(synth, fontPath().c_str(), 0);
    // The load above passes 0 for resetting presets, so channel 0 is given its preset explicitly
    // before any note starts.
    fluid_synth_program_select(synth, 0, id, 0, 0);
    for (int n = 0; n < kNotes; ++n) fluid_synth_noteon(synth, 0, 48 + n, 100);
    std::vector<float> left(kFrames), right(kFrames);
    for (auto _ : state) {
        // fluid_synth_process adds to what the buffers hold, so without clearing, each block would
        // pile onto the last. The clearing is part of the measured time.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* out[2] = {left.data(), right.data()};
        fluid_synth_process(synth, kFrames, 0, nullptr, 2, out);
        benchmark::DoNotOptimize(left[0]);
    }
    state.counters["frame"] = benchmark::Counter(double(state.iterations()) * kFrames,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The synth goes first because it still refers to its settings.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(FluidSynthOwn);

}  // namespace
