// «440 0.5 sine 1000 0.5 moogladder dup» through the operation generator unit in 256-frame cycles,
// beside the same two kit modules called in a plain loop that writes both channels. Both report
// nanoseconds per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/operations/BROperationGeneratorAudioUnit.hpp"
#include "platform/soundpipe/sp_moogladder.hpp"
#include "platform/soundpipe/sp_osc.hpp"

namespace {

constexpr AUAudioFrameCount kFrames = 256;

void perFrame(benchmark::State& state) {
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PlainSineIntoMoogLadder(benchmark::State& state) {
    sp_data* sp = nullptr;
    sp_create(&sp);
    std::vector<SPFLOAT> points(8192);
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = static_cast<SPFLOAT>(std::sin(2 * M_PI * double(i) / 8192.0));
    sp_ftbl* table = nullptr;
    // The table uses the vector's storage rather than a copy, so points must outlive it; it does,
    // as the table is destroyed before the function returns.
    sp_ftbl_bind(sp, &table, points.data(), points.size());
    sp_osc* osc = nullptr;
    sp_osc_create(&osc);
    sp_osc_init(sp, osc, table, 0);
    sp_moogladder* moog = nullptr;
    sp_moogladder_create(&moog);
    sp_moogladder_init(sp, moog);
    std::vector<float> left(kFrames), right(kFrames);
    for (auto _ : state) {
        for (AUAudioFrameCount i = 0; i < kFrames; ++i) {
            // The constants are those of the Sporth program, written again for each sample so that
            // the cost of setting them is part of the loop.
            osc->freq = 440;
            osc->amp = 0.5f;
            moog->freq = 1000;
            moog->res = 0.5f;
            SPFLOAT s = 0, y = 0;
            sp_osc_compute(sp, osc, nullptr, &s);
            sp_moogladder_compute(sp, moog, &s, &y);
            // One computed sample goes to both channels, the counterpart of the program's dup.
            left[i] = y;
            right[i] = y;
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    perFrame(state);
    // Modules and table go before the sp_data they were set up with.
    sp_moogladder_destroy(&moog);
    sp_osc_destroy(&osc);
    sp_ftbl_destroy(&table);
    sp_destroy(&sp);
}
BENCHMARK(PlainSineIntoMoogLadder);

void OperationGeneratorUnit(benchmark::State& state) {
    auto unit = std::make_shared<BROperationGeneratorAudioUnit>(BRComponentDescription::generator("cstg"));
    unit->setMaximumFramesToRender(kFrames);
    // Sporth is postfix: 440 and 0.5 feed sine, whose output with 1000 and 0.5 feeds moogladder,
    // and dup leaves two values for the two channels. The program is set before resources are
    // allocated, and parsing stays outside the timed loop.
    unit->setSporth("440 0.5 sine 1000 0.5 moogladder dup");
    unit->allocateRenderResources();
    unit->start();
    auto out = AudioBufferListCreate(2);
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    for (auto _ : state) {
        for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c].mData = nullptr;
        // The pull block is empty because a generator has no input to fetch.
        unit->renderBlock()(nullptr, &ts, kFrames, 0, out.get(), {});
        ts.mSampleTime += kFrames;
        benchmark::DoNotOptimize(out->mBuffers[0].mData);
    }
    perFrame(state);
}
BENCHMARK(OperationGeneratorUnit);

}  // namespace
