// A 20-second stereo WAV file played in 256-frame cycles, looping over the whole file: by the disk
// streamer, reading it through the kit's streaming reader, and by the wave-table player, from the
// same samples held in memory. Both report nanoseconds per output frame of the render call alone;
// the streamer's reader is let catch up between cycles (rendering here runs far faster than real
// time) and its misses are counted.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <thread>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/kernels/BRDiskStreamerAudioUnit.hpp"
#include "brindle/kernels/BRWaveTableAudioUnit.hpp"
#include "brindle/testing/BRRampWav.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

namespace {

constexpr AUAudioFrameCount kFrames = 256;
constexpr std::int64_t kFileFrames = 44100 * 20;

const std::string& benchFile() {
    static const std::string path = [] {
        std::string p = NSTemporaryDirectory() + "disk-streamer-bench.wav";
        BRWriteRampWav(p, 2, kFileFrames);
        return p;
    }();
    return path;
}

// Renders one cycle and hands its time to the benchmark.
template <class Unit>
void timedCycle(benchmark::State& state, Unit& unit, AudioTimeStamp& ts, AudioBufferList* out) {
    AudioUnitRenderActionFlags flags = 0;
    const auto t0 = std::chrono::steady_clock::now();
    unit.renderBlock()(&flags, &ts, kFrames, 0, out, {});
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(AudioBufferListChannel(out, 0)[0]);
    ts.mSampleTime += kFrames;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
}

void counters(benchmark::State& state) {
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void WaveTablePlayerFromMemory(benchmark::State& state) {
    SF_INFO info{};
    SNDFILE* f = sf_open(benchFile().c_str(), SFM_READ, &info);
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    std::vector<float> planar(interleaved.size());
    for (sf_count_t k = 0; k < info.frames; ++k) {
        planar[static_cast<std::size_t>(k)] = interleaved[static_cast<std::size_t>(2 * k)];
        planar[static_cast<std::size_t>(info.frames + k)] = interleaved[static_cast<std::size_t>(2 * k + 1)];
    }
    BRWaveTableAudioUnit unit(BRComponentDescription::instrument("smpl"));
    const auto size = static_cast<std::uint32_t>(planar.size());
    unit.setupAudioFileTable(size);
    unit.loadAudioData(planar.data(), size, 44100, 2);
    unit.setEndPoint(static_cast<float>(info.frames));
    unit.setLoopEndPoint(static_cast<float>(info.frames));
    unit.setLoop(true);
    unit.allocateRenderResourcesAndReturnError(nullptr);
    unit.start();
    auto out = AudioBufferListCreate(2, kFrames * 4);
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    for (auto _ : state) timedCycle(state, unit, ts, out.get());
    counters(state);
}
BENCHMARK(WaveTablePlayerFromMemory)->UseManualTime();

void DiskStreamerFromDisk(benchmark::State& state) {
    BRDiskStreamerAudioUnit unit(BRComponentDescription::generator("brds"));
    unit.allocateRenderResourcesAndReturnError(nullptr);
    unit.loadFile(benchFile().c_str());
    unit.setEndPoint(static_cast<float>(kFileFrames));
    unit.setLoopEndPoint(static_cast<float>(kFileFrames));
    unit.setLoop(true);
    unit.start();
    auto out = AudioBufferListCreate(2, kFrames * 4);
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    for (auto _ : state) {
        while (!unit.kernel().readerSettled()) std::this_thread::yield();
        timedCycle(state, unit, ts, out.get());
    }
    counters(state);
    state.counters["misses"] = static_cast<double>(unit.kernel().misses());
}
BENCHMARK(DiskStreamerFromDisk)->UseManualTime();

}  // namespace
