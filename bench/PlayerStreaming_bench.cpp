// A 48 kHz stereo file streamed through the player node and a mixer converting it to the
// 44.1 kHz graph, in 256-frame cycles, beside libsoxr alone converting the same frames (read into
// memory first) with the same quality. Both report nanoseconds per output frame.
#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioPlayerNode.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

namespace {

// Both benches produce this many output frames per iteration, which is what lets them share one
// per-frame counter.
constexpr AUAudioFrameCount kFrames = 256;
// Keep this a whole multiple of 48000: benchFile writes full blocks of that size, here 20 of them.
constexpr AVAudioFrameCount kFileFrames = 48000 * 20;

// Twenty seconds of two tones, written once per run.
const std::string& benchFile() {
    // Runs on the first call, which each bench makes before its timed loop; the writer goes out of
    // scope before a caller gets the path.
    static const std::string path = [] {
        std::string p = NSTemporaryDirectory() + "player-streaming-bench.wav";
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}}, {AVSampleRateKey, 48000.0},
                                 {AVNumberOfChannelsKey, std::int64_t{2}},       {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto out = AVAudioFile::forWriting(URL::fileURLWithPath(p), settings);
        auto b = AVAudioPCMBuffer::create(out->processingFormat(), 48000);
        for (AVAudioFrameCount at = 0; at < kFileFrames; at += 48000) {
            for (AVAudioFrameCount i = 0; i < 48000; ++i) {
                // The phase comes from the absolute frame, so the tones continue across blocks.
                // Both also fit whole cycles into 20 seconds (440 Hz makes 8800), so wrapping from
                // the end to the start is smooth.
                b->floatChannelData()[0][i] = 0.4f * float(std::sin(2 * M_PI * 440 * (at + i) / 48000.0));
                b->floatChannelData()[1][i] = 0.4f * float(std::sin(2 * M_PI * 1000 * (at + i) / 48000.0));
            }
            b->setFrameLength(48000);
            out->write(*b);
        }
        return p;
    }();
    return path;
}

void counters(benchmark::State& state) {
    // Rate plus invert gives time per frame: 1000 iterations are 256000 frames, and 2.56 ms for
    // them comes out as 10 ns.
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SoxrAlone(benchmark::State& state) {
    auto file = AVAudioFile::forReading(URL::fileURLWithPath(benchFile()));
    auto all = AVAudioFileReadToEnd(*file);
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t soxr = soxr_create(48000, 44100, 2, nullptr, &io, &quality, nullptr);
    std::vector<float> l(4 * kFrames), r(4 * kFrames);
    std::size_t position = 0, have = 0;
    for (auto _ : state) {
        // 256 input frames yield only about 235 output frames at this ratio, and soxr may hold
        // some back, so a cycle can take several calls. Surplus output stays in l and r, with
        // `have` counting it.
        while (have < kFrames) {
            if (position + kFrames > all->frameLength()) position = 0;
            const float* in[2] = {all->floatChannelData()[0] + position, all->floatChannelData()[1] + position};
            float* out[2] = {l.data() + have, r.data() + have};
            std::size_t used = 0, made = 0;
            soxr_process(soxr, in, kFrames, &used, out, l.size() - have, &made);
            // Advance by what soxr took, which may be less than was offered; otherwise input would
            // be skipped.
            position += used;
            have += made;
        }
        benchmark::DoNotOptimize(l.data());
        have -= kFrames;
        // Moves the surplus to the front for the next cycle; a forward copy is fine here because
        // the destination lies before the source.
        std::copy(l.begin() + kFrames, l.begin() + kFrames + have, l.begin());
        std::copy(r.begin() + kFrames, r.begin() + kFrames + have, r.begin());
    }
    soxr_delete(soxr);
    counters(state);
}
BENCHMARK(SoxrAlone);

void PlayerNodeThroughConvertingMixer(benchmark::State& state) {
    auto engine = std::make_shared<AVAudioEngine>();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2), kFrames);
    auto node = std::make_shared<AVAudioPlayerNode>();
    auto mixer = std::make_shared<AVAudioMixerNode>();
    engine->attach(node);
    engine->attach(mixer);
    // 48 kHz into the mixer and 44.1 kHz out of it puts the rate conversion inside the mixer.
    engine->connect(node, mixer, AVAudioFormat::standard(48000, 2));
    engine->connect(mixer, engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
    engine->start();
    auto file = AVAudioFile::forReading(URL::fileURLWithPath(benchFile()));
    auto out = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), kFrames);
    // The file lasts 882000 output frames, or 3445 whole cycles; stopping 16 short, at 3429,
    // restarts the player before the segment runs out.
    const std::int64_t cyclesPerPlay = std::int64_t(kFileFrames * 44100.0 / 48000.0) / kFrames - 16;
    // Starting at the limit makes the first iteration schedule the file. The reset to 1 below
    // counts the render that follows it in the same iteration.
    std::int64_t cycle = cyclesPerPlay;
    for (auto _ : state) {
        if (cycle++ >= cyclesPerPlay) {
            // Restarting and preparing the player happens once per play, so it is kept out of the
            // per-frame time.
            state.PauseTiming();
            node->stop();
            node->scheduleSegment(*file, 0, kFileFrames, nullptr, AVAudioPlayerNodeCompletionCallbackType::dataRendered,
                                  nullptr);
            node->prepare(8192);
            node->play();
            cycle = 1;
            state.ResumeTiming();
        }
        engine->renderOffline(kFrames, *out);
        benchmark::DoNotOptimize(out->floatChannelData()[0]);
    }
    state.counters["underruns"] = static_cast<double>(node->underruns());
    counters(state);
}
BENCHMARK(PlayerNodeThroughConvertingMixer);

}  // namespace
