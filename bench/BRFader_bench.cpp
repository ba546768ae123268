// The fader unit rendering 256-frame stereo cycles, beside a plain gain loop over the same
// buffers. Both report nanoseconds per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRFaderAudioUnit.hpp"

namespace {

constexpr AUAudioFrameCount kFrames = 256;

void PlainGainLoop(benchmark::State& state) {
    std::vector<float> inL(kFrames, 0.3f), inR(kFrames, 0.2f), outL(kFrames), outR(kFrames);
    const float l = 0.5f, r = 0.7f;
    for (auto _ : state) {
        for (AUAudioFrameCount i = 0; i < kFrames; ++i) outL[i] = inL[i] * l;
        for (AUAudioFrameCount i = 0; i < kFrames; ++i) outR[i] = inR[i] * r;
        // The results are never read, so these barriers keep the compiler from dropping the two
        // loops.
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    // An inverted rate is time divided by frames: 1000 iterations are 256,000 frames, and 128 µs
    // spent on them gives 0.5 ns per frame.
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainGainLoop);

void FaderUnit(benchmark::State& state) {
    const auto desc = BRComponentDescription::effect("fder");
    // Registration has to come first, because instantiate finds the class by this description, and
    // the unchecked cast relies on getting a BRFaderAudioUnit back.
    AUAudioUnit::registerSubclass<BRFaderAudioUnit>(desc, "Local BRFader", BRComponentVersion);
    auto unit = std::static_pointer_cast<BRFaderAudioUnit>(AUAudioUnit::instantiate(desc));
    unit->setMaximumFramesToRender(kFrames);
    unit->allocateRenderResources();
    // The same two gains as l and r in PlainGainLoop, set without a ramp so the steady case starts
    // settled.
    unit->setParameterImmediatelyWithAddress(0, 0.5f);
    unit->setParameterImmediatelyWithAddress(1, 0.7f);
    const bool ramping = state.range(0) != 0;

    std::vector<float> inL(kFrames, 0.3f), inR(kFrames, 0.2f);
    AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n,
                                      NSInteger, AudioBufferList* list) -> AUAudioUnitStatus {
        std::copy_n(inL.data(), n, AudioBufferListChannel(list, 0));
        std::copy_n(inR.data(), n, AudioBufferListChannel(list, 1));
        return noErr;
    };
    auto out = AudioBufferListCreate(2);
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    float gain = 0.5f;
    for (auto _ : state) {
        if (ramping) {
            // Alternating 0.5 and 0.6 makes each cycle set a new value. The ramp outlasts the
            // 256-frame cycle, so a ramping run doesn't fall back to steady gain.
            gain = gain == 0.5f ? 0.6f : 0.5f;
            unit->setParameterWithAddress(0, gain);  // a fresh 1024-sample dezipper ramp
        }
        // A null pointer asks the unit to supply its own memory. The last cycle left its pointer
        // here, so it is cleared before each render.
        for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c].mData = nullptr;
        unit->renderBlock()(nullptr, &ts, kFrames, 0, out.get(), pull);
        ts.mSampleTime += kFrames;
        benchmark::DoNotOptimize(out->mBuffers[0].mData);
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FaderUnit)->Arg(0)->ArgName("ramping");
BENCHMARK(FaderUnit)->Arg(1)->ArgName("ramping");

}  // namespace
