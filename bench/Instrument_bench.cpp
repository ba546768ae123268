// The whole instrument: Conductor, graph and two-layer bank with every effect on and the harmonic
// filter on, rendered offline through the engine on one thread. Arguments: held notes per layer (0
// is the instrument's fixed cost: every node, no voice; 32 is 64 voices over looping stereo samples
// like the core bench's), frames per cycle and the graph's rate. Compare it in the same run with
// BM_SamplerCoreFilterOn (64 voices: voice_frame × 64) plus BM_EffectChainWhole.
// `frame_time` is the time per stereo frame, `x_realtime` how many seconds of sound one second of
// rendering makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/core/SamplerVoice.hpp"
#include "brindle/testing/BRSampleTestFiles.hpp"
#include "bench/ThreadClock.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
constexpr int kSampleFrames = 4 * 44100;

// A bundle of two looping stereo sounds (ids 1 and 2) in a temporary folder.
std::string makeAssets() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(NSTemporaryDirectory()) / "instrument-bench-assets";
    const fs::path sounds = root / FileConstants::sfzFolderName;
    fs::create_directories(sounds);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    for (int s = 1; s <= 2; ++s) {
        std::vector<float> interleaved(2 * kSampleFrames);
        for (int i = 0; i < kSampleFrames; ++i) {
            const float tone = 0.5f * std::sin(2.0f * 3.14159265f * 261.626f * float(s) * float(i) / 44100.0f);
            interleaved[2 * i] = tone + noise(rng);
            interleaved[2 * i + 1] = tone - noise(rng);
        }
        const std::string name = "sound" + std::to_string(s);
        BRWriteWavTestFile((sounds / (name + ".wav")).string(), interleaved, 2, 44100);
        std::ofstream(sounds / (name + ".sfz")) << "loop_mode=loop_continuous loop_start=" << kSampleFrames / 10
                                                << " loop_end=" << kSampleFrames * 9 / 10
                                                << " pitch_keycenter=60\nsample=" << name << ".wav\n";
    }
    std::ofstream(root / FileConstants::soundDatabaseName, std::ios::binary)
        << "id\tpath\tname\r\n1\tsound1.sfz\tOne\r\n2\tsound2.sfz\tTwo\r\n";
    return root.string();
}

// The instrument with every effect on, `notes` held per layer, rendering through the engine.
struct InstrumentRig {
    std::shared_ptr<Conductor> conductor;
    std::shared_ptr<AVAudioEngine> engine;
    std::shared_ptr<AVAudioPCMBuffer> buffer;
    AVAudioFrameCount frames;

    InstrumentRig(int notes, AVAudioFrameCount cycle, double rate) : frames(cycle) {
        setenv("TESSALINE_ASSETS", makeAssets().c_str(), 1);
        FileConstants::resetSoundsFolderPath();
        MIDIServer::shared().setSystemBridgeEnabled(false);
        BRManager::shutdown();
        BRSettings::setSampleRate(rate);
        conductor = Conductor::create();
        auto set = [&](BaseParameter p, float v) { conductor->control(p).param->setValue(v); };
        set(BaseParameter::layer1Sound, 1);
        set(BaseParameter::layer2Sound, 2);
        set(BaseParameter::filterEnable, 1);
        set(BaseParameter::tremoloDepth, 0.5f);
        set(BaseParameter::phaserEnable, 1);
        set(BaseParameter::autopanAmount, 0.5f);
        set(BaseParameter::delayEnable, 1);
        set(BaseParameter::verbEnable, 1);
        set(BaseParameter::verbMix, 0.5f);
        set(BaseParameter::limiterAmount, 1);

        engine = BRManager::engine();
        BRManager::setOutput(conductor->instrument->finalDCBlock);
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), frames);
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), frames);
        engine->start();
        for (int note = 30; note < 30 + notes; ++note) {
            conductor->instrument->core->playLayer1(note, 100, 0, 0);
            conductor->instrument->core->playLayer2(note, 100, 0, 0);
        }
        for (int i = 0; i < 50 * 256 / static_cast<int>(frames); ++i) render();  // past every attack
    }
    ~InstrumentRig() {
        engine->stop();
        conductor.reset();
        BRManager::shutdown();
        BRSettings::setSampleRate(44100);
    }
    void render() {
        engine->renderOffline(frames, *buffer);
        benchmark::DoNotOptimize(buffer->floatChannelData()[1][frames - 1]);
    }
};

void BM_Instrument(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(2));
    InstrumentRig rig(static_cast<int>(state.range(0)), static_cast<AVAudioFrameCount>(state.range(1)), rate);
    for (auto _ : state) rig.render();
    const double frames = static_cast<double>(state.iterations()) * rig.frames;
    state.counters["frame_time"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Instrument)
    ->ArgNames({"notes", "frames", "rate"})
    ->ArgsProduct({{0, 32}, {256, 32}, {44100, 48000}})
    ->Unit(benchmark::kMicrosecond);

// The 64-voice instrument with its voices rendered in pairs against one after the other, in
// alternated rounds of 8192 frames, by the thread's CPU time. Counters: ns per frame of each
// (pair, single) and their ratio p.
void BM_InstrumentPairs(benchmark::State& state) {
    InstrumentRig rig(32, static_cast<AVAudioFrameCount>(state.range(0)), 44100);
    const int cycles = 8192 / static_cast<int>(rig.frames);
    std::vector<double> rounds[2];
    for (auto _ : state) {
        for (int v = 0; v < 2; ++v) {
            BrindleCore::SamplerVoice::usePairs = v == 0;
            const double t0 = threadCpuNanoseconds();
            for (int c = 0; c < cycles; ++c) rig.render();
            rounds[v].push_back((threadCpuNanoseconds() - t0) / 8192.0);
        }
    }
    BrindleCore::SamplerVoice::usePairs = true;
    const double pair = medianOf(rounds[0]), single = medianOf(rounds[1]);
    state.counters["pair"] = pair;
    state.counters["single"] = single;
    state.counters["p"] = pair / single;
}
BENCHMARK(BM_InstrumentPairs)->ArgName("frames")->Arg(256)->Arg(32)->Unit(benchmark::kMillisecond);
}  // namespace
