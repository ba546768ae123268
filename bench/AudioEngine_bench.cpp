// The engine's own cost: 64 pass-through units into one mixer, rendered in 256-frame cycles.
// Reports the time per unit per cycle (the engine's share of every later graph). The 8-frame
// runs leave little audio to copy, so their difference is close to the engine's fixed cost per unit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

namespace {
constexpr AudioComponentDescription kThru{kAudioUnitType_Effect, 0x74687275 /*thru*/, 0x42656E63 /*Benc*/, 0, 0};
constexpr AudioComponentDescription kTone{kAudioUnitType_Generator, 0x746F6E65 /*tone*/, 0x42656E63, 0, 0};

std::shared_ptr<AUAudioUnitBusArray> stereoBusses(AUAudioUnit* u, AUAudioUnitBusType type) {
    return std::make_shared<AUAudioUnitBusArray>(u, type,
                                                 std::vector{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
}

// The tone's signal, rendered every cycle by the engine's tone unit and by the direct chain alike.
void renderTone(AudioBufferList* out, UInt32 frames) {
    for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
        float* o = static_cast<float*>(out->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames; ++i) o[i] = 0.01f;
    }
}

// Pulls its input into its own memory and hands that on unchanged.
class PassThrough : public AUAudioUnit {
public:
    PassThrough(const AudioComponentDescription& d, AudioComponentInstantiationOptions o)
        : AUAudioUnit(d, o), in_(stereoBusses(this, AUAudioUnitBusType::Input)),
          out_(stereoBusses(this, AUAudioUnitBusType::Output)) {}
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return in_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return out_; }
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        memory_ = AudioBufferListCreate(2, maximumFramesToRender() * 4);
    }
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags* f, const AudioTimeStamp* ts, AUAudioFrameCount n, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
            // Like the direct chain: the input is copied once, into the unit's memory unless the
            // host brings its own, and the output is that memory.
            if (out->mNumberBuffers > 2) return kAudio_ParamError;
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                if (!out->mBuffers[c].mData) out->mBuffers[c].mData = memory_->mBuffers[c].mData;
            return pull(f, ts, n, 0, out);
        };
    }

private:
    std::shared_ptr<AUAudioUnitBusArray> in_, out_;
    AudioBufferListPtr memory_;
};

// A constant signal for every chain.
class Tone : public AUAudioUnit {
public:
    Tone(const AudioComponentDescription& d, AudioComponentInstantiationOptions o)
        : AUAudioUnit(d, o), out_(stereoBusses(this, AUAudioUnitBusType::Output)) {}
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return out_; }
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        memory_ = AudioBufferListCreate(2, maximumFramesToRender() * 4);
    }
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock&) {
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                if (!out->mBuffers[c].mData) out->mBuffers[c].mData = memory_->mBuffers[c].mData;
            renderTone(out, n);
            return noErr;
        };
    }

private:
    std::shared_ptr<AUAudioUnitBusArray> out_;
    AudioBufferListPtr memory_;
};

std::shared_ptr<AVAudioUnit> instantiate(const AudioComponentDescription& d) {
    std::shared_ptr<AVAudioUnit> node;
    AVAudioUnit::instantiate(d, 0, [&](std::shared_ptr<AVAudioUnit> n, std::optional<NSError>) { node = n; });
    return node;
}
}  // namespace

static void BM_PassThroughUnitsIntoMixer(benchmark::State& state) {
    constexpr int kUnits = 64;
    const AVAudioFrameCount kFrames = static_cast<AVAudioFrameCount>(state.range(0));
    AUAudioUnit::registerSubclass<PassThrough>(kThru, "Bench: PassThrough", 1);
    AUAudioUnit::registerSubclass<Tone>(kTone, "Bench: Tone", 1);
    auto engine = std::make_shared<AVAudioEngine>();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::realtime, AVAudioFormat::standard(44100, 2),
                                      kFrames);
    auto tone = instantiate(kTone);
    engine->attach(tone);
    std::vector<std::shared_ptr<AVAudioConnectionPoint>> fanOut;
    auto mixer = engine->mainMixerNode();
    for (int i = 0; i < kUnits; ++i) {
        auto unit = instantiate(kThru);
        engine->attach(unit);
        fanOut.push_back(AVAudioConnectionPoint::create(unit, 0));
        engine->connect(unit, mixer, 0, static_cast<AVAudioNodeBus>(i), nullptr);
    }
    engine->connect(tone, fanOut, 0, nullptr);
    engine->start();
    const auto& block = engine->manualRenderingBlock();
    auto out = AudioBufferListCreate(2, kFrames * 4);
    OSStatus err = noErr;
    for (auto _ : state) {
        block(kFrames, out.get(), &err);
        benchmark::DoNotOptimize(out->mBuffers[0].mData);
    }
    state.counters["per_unit_per_cycle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kUnits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_audio_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames / 44100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PassThroughUnitsIntoMixer)->Arg(256)->Arg(8)->Unit(benchmark::kMicrosecond);

// The same work as above by direct calls: the tone renders, each unit's pull copies it into its
// memory, the mixer adds every unit's memory into its output. The frame count is a run-time value,
// as the engine's is.
static void BM_DirectCallChain(benchmark::State& state) {
    constexpr int kUnits = 64;
    AVAudioFrameCount frames = static_cast<AVAudioFrameCount>(state.range(0));
    benchmark::DoNotOptimize(frames);
    auto tone = AudioBufferListCreate(2, frames * 4);
    std::vector<AudioBufferListPtr> units;
    for (int i = 0; i < kUnits; ++i) units.push_back(AudioBufferListCreate(2, frames * 4));
    auto out = AudioBufferListCreate(2, frames * 4);
    const float gains[2] = {1.0f, 1.0f};
    for (auto _ : state) {
        renderTone(tone.get(), frames);
        AVAudioSilence(out.get(), frames);
        for (auto& unit : units) {
            AVAudioChannelMap(tone.get(), unit.get(), frames, false);
            AVAudioChannelMap(unit.get(), out.get(), frames, true, gains);
        }
        benchmark::DoNotOptimize(out->mBuffers[0].mData);
        benchmark::ClobberMemory();
    }
    state.counters["per_unit_per_cycle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kUnits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectCallChain)->Arg(256)->Arg(8)->Unit(benchmark::kMicrosecond);
