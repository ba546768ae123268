/*
 * Renders a player node through an engine in manual rendering mode and compares the output with
 * samples computed from the frame index. The ramp sources hold no zeros, so a 0.0 in their output
 * means silence; a sine serves where rates differ. All but the realtime case share a rig that
 * connects and starts an offline engine and checks that rendering allocates nothing. Segment cases
 * first write a temporary WAV file and stream from it. Completion handlers run on another thread,
 * so they count into atomics which the tests poll.
 */
#include "platform/avfoundation/AVAudioPlayerNode.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
// A mono buffer whose frame i holds 1 + i.
std::shared_ptr<AVAudioPCMBuffer> ramp(AVAudioFrameCount frames) {
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 1), frames);
    for (AVAudioFrameCount i = 0; i < frames; ++i) b->floatChannelData()[0][i] = static_cast<float>(1 + i);
    b->setFrameLength(frames);
    return b;
}

// Set up in a fixed order: rendering mode, attach, connect, start. The output buffer holds
// `maximum` frames, so a single render may not ask for more than that.
struct Rig {
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioPlayerNode> node = std::make_shared<AVAudioPlayerNode>();
    std::shared_ptr<AVAudioPCMBuffer> out;
    explicit Rig(AVAudioFrameCount maximum = 512) {
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                          maximum);
        engine->attach(node);
        engine->connect(node, engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
        engine->start();
        out = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), maximum);
    }
    // Left channel of the next `frames` frames.
    std::vector<float> render(AVAudioFrameCount frames) {
        // The count is read before the returned vector is built, because that vector allocates.
        AllocationCounter counter;
        EXPECT_EQ(engine->renderOffline(frames, *out), AVAudioEngineManualRenderingStatus::success);
        EXPECT_EQ(counter.count(), 0u);
        return {out->floatChannelData()[0], out->floatChannelData()[0] + frames};
    }
};

// Polls about once a millisecond for some two seconds, then asks a last time so that a change
// during the final sleep still counts. The predicate runs repeatedly and must have no side
// effects.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
}  // namespace

TEST(AVAudioPlayerNode, TimedItemsStartOnTheirFrameAndPauseKeepsThePosition) {
    Rig rig;
    rig.node->scheduleBuffer(ramp(100), AVAudioTime::withSampleTime(300, 44100), 0, nullptr);
    rig.node->play(AVAudioTime::withSampleTime(200, 44100));  // player frame 0 is node frame 200
    auto a = rig.render(512);
    // Player frame 300 falls on node frame 200 + 300 = 500, so frame 499 is still silent and frame
    // 511 holds the twelfth ramp value.
    EXPECT_EQ(a[499], 0.0f);
    EXPECT_EQ(a[500], 1.0f);
    EXPECT_EQ(a[511], 12.0f);
    auto player = rig.node->playerTime(*rig.node->lastRenderTime());
    ASSERT_TRUE(player);
    // A player time below zero is valid: that render began 200 frames before player frame 0.
    EXPECT_EQ(player->sampleTime(), 0 - 200);  // the last render started at node frame 0
    rig.node->pause();
    EXPECT_EQ(rig.render(64)[0], 0.0f);
    rig.node->play();
    auto b = rig.render(64);
    // Twelve of the 100 frames sounded before the pause, and the 64 silent frames used up none, so
    // the thirteenth value comes next.
    EXPECT_EQ(b[0], 13.0f);  // resumes where it paused
    EXPECT_TRUE(rig.node->nodeTime(*AVAudioTime::withSampleTime(0, 44100)));
    rig.node->stop();
    EXPECT_FALSE(rig.node->playerTime(*rig.node->lastRenderTime()));
}

TEST(AVAudioPlayerNode, CompletionsRunOnceOffTheCallersThreadAlsoWhenCut) {
    Rig rig;
    const auto caller = std::this_thread::get_id();
    std::atomic<int> first{0}, looped{0}, interrupted{0};
    std::atomic<bool> otherThread{true};
    auto count = [&](std::atomic<int>& n) {
        return [&](AVAudioPlayerNodeCompletionCallbackType type) {
            // One flag covers two rules: the handler runs off the scheduling thread, and it
            // receives the callback type it was scheduled with.
            if (std::this_thread::get_id() == caller || type != AVAudioPlayerNodeCompletionCallbackType::dataRendered)
                otherThread = false;
            ++n;
        };
    };
    const auto rendered = AVAudioPlayerNodeCompletionCallbackType::dataRendered;
    rig.node->scheduleBuffer(ramp(100), nullptr, 0, rendered, count(first));
    rig.node->scheduleBuffer(ramp(10), nullptr, AVAudioPlayerNodeBufferLoops, rendered, count(looped));
    rig.node->play();
    auto a = rig.render(200);
    EXPECT_EQ(a[99], 100.0f);
    EXPECT_EQ(a[100], 1.0f);
    // The ten-frame loop begins at frame 100, so frame 110 is the first frame of its second pass.
    EXPECT_EQ(a[110], 1.0f);  // looping
    EXPECT_TRUE(waitFor([&] { return first == 1; }));
    rig.render(200);
    // By now 400 frames have rendered, 300 of them from the loop, which makes 30 passes. The sleep
    // gives a completion wrongly sent at the end of a pass time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(looped, 0);
    // An interrupting schedule cuts the loop short and replaces it.
    rig.node->scheduleBuffer(ramp(50), nullptr, AVAudioPlayerNodeBufferInterrupts, rendered, count(interrupted));
    // No render happens between the interrupting schedule and this wait, so the handler of the cut
    // loop has to arrive without another cycle.
    EXPECT_TRUE(waitFor([&] { return looped == 1; }));
    EXPECT_EQ(rig.render(4)[0], 1.0f);
    rig.node->stop();
    EXPECT_TRUE(waitFor([&] { return interrupted == 1; }));
    // Leaves time for a duplicate call to show up; the sum of exactly 3 then proves one run per
    // item.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(first + looped + interrupted, 3);
    EXPECT_TRUE(otherThread);
}

TEST(AVAudioPlayerNode, VolumeAndPanScaleTheOutput) {
    Rig rig;
    rig.node->setVolume(0.5f);
    rig.node->setPan(0.5f);
    rig.node->scheduleBuffer(ramp(10));
    rig.node->play();
    rig.render(4);
    // Frame 1 of the ramp is 2. Volume halves it on both channels, and pan 0.5 lowers the left
    // side by a further 1 - 0.5, giving 0.5 on the left and 1.0 on the right.
    EXPECT_FLOAT_EQ(rig.out->floatChannelData()[0][1], 2.0f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(rig.out->floatChannelData()[1][1], 2.0f * 0.5f);
}

namespace {
// A float file at `rate` whose frame i holds value(i) on every channel; removed with the object.
struct TempFile {
    // The UUID keeps the names of files from different cases or parallel runs apart.
    std::string path = NSTemporaryDirectory() + "node-" + UUID().uuidString() + ".wav";
    TempFile(double rate, AVAudioFrameCount frames, std::int64_t channels, const std::function<float(AVAudioFrameCount)>& value) {
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}}, {AVSampleRateKey, rate},
                                 {AVNumberOfChannelsKey, channels},           {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto out = AVAudioFile::forWriting(URL::fileURLWithPath(path), settings);
        auto b = AVAudioPCMBuffer::create(out->processingFormat(), 8192);
        for (AVAudioFrameCount at = 0; at < frames;) {
            // Writes pieces of at most 8192 frames: 441000 frames make 53 full pieces and one of
            // 6824. `value` gets the frame's index in the file, not in the piece, so the pattern
            // runs on across the joins.
            const AVAudioFrameCount n = std::min<AVAudioFrameCount>(8192, frames - at);
            for (AVAudioFrameCount i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) b->floatChannelData()[c][i] = value(at + i);
            b->setFrameLength(n);
            out->write(*b);
            at += n;
        }
    }
    // Removing a path that is already gone returns false without throwing, which the case that
    // deletes its file early relies on.
    ~TempFile() { std::filesystem::remove(path); }
    std::shared_ptr<AVAudioFile> open() const { return AVAudioFile::forReading(URL::fileURLWithPath(path)); }
};

// Runs from 1/4096 to 1 and repeats after 4096 frames. These fractions are exact in a float, so
// samples can be compared with != and a zero can't be mistaken for data.
float rampValue(AVAudioFrameCount i) { return float(i % 4096 + 1) / 4096; }

float sine(AVAudioFrameCount i, double rate) { return 0.5f * float(std::sin(2 * M_PI * 1000 * i / rate)); }

// Measures between the first and last upward zero crossings: n crossings span n - 1 periods.
// Eleven crossings over 441 frames at 44100 Hz give 10 * 44100 / 441 = 1000. Fewer than two
// crossings yield 0.
double frequency(const std::vector<float>& x, double rate) {
    int first = -1, last = -1, n = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++n;
        }
    return n > 1 ? (n - 1) * rate / (last - first) : 0;
}

// Renders whole cycles of 512, so the result can be longer than asked: 44100 frames become 87
// cycles, or 44544 frames.
std::vector<float> renderAll(Rig& rig, std::size_t frames) {
    std::vector<float> all;
    while (all.size() < frames) {
        auto a = rig.render(512);
        all.insert(all.end(), a.begin(), a.end());
    }
    return all;
}
}  // namespace

TEST(AVAudioPlayerNode, SegmentsStreamFromDiskFrameExact) {
    TempFile f(44100, 441000, 1, rampValue);
    Rig rig;
    std::atomic<int> done{0};
    auto file = f.open();
    rig.node->scheduleSegment(*file, 1000, 300000, nullptr, AVAudioPlayerNodeCompletionCallbackType::dataRendered,
                              [&](AVAudioPlayerNodeCompletionCallbackType) { ++done; });
    rig.node->prepare(4096);
    rig.node->play();
    const auto all = renderAll(rig, 300000 + 1024);  // every cycle checked allocation-free
    std::size_t wrong = 0;
    // Output frame i must be file frame 1000 + i. Mismatches are summed so that a shift gives one
    // failure rather than thousands.
    for (std::size_t i = 0; i < 300000; ++i) wrong += all[i] != rampValue(AVAudioFrameCount(1000 + i));
    EXPECT_EQ(wrong, 0u);
    // The file goes on past the segment, with nonzero data at frame 301000, so a zero here shows
    // that playback stopped at the requested count.
    EXPECT_EQ(all[300000], 0.0f);
    EXPECT_TRUE(waitFor([&] { return done == 1; }));
    EXPECT_EQ(rig.node->underruns(), 0u);
}

// Offline renders may be longer than the stream's ring: every frame still arrives.
TEST(AVAudioPlayerNode, SegmentsStreamFrameExactInRendersLongerThanTheRing) {
    TempFile f(44100, 441000, 1, rampValue);
    Rig rig(100000);
    auto file = f.open();
    rig.node->scheduleSegment(*file, 1000, 300000, nullptr, AVAudioPlayerNodeCompletionCallbackType::dataRendered,
                              nullptr);
    rig.node->prepare(4096);
    rig.node->play();
    std::vector<float> all;
    // Uneven sizes make the render borders fall at different places in the stream. They add up to
    // 303513 frames, so the segment ends inside the last render and frame 300000 can be checked.
    for (AVAudioFrameCount frames : {100000u, 512u, 70001u, 33000u, 100000u}) {
        const auto a = rig.render(frames);
        all.insert(all.end(), a.begin(), a.end());
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < 300000; ++i) wrong += all[i] != rampValue(AVAudioFrameCount(1000 + i));
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(all[300000], 0.0f);
    EXPECT_EQ(rig.node->underruns(), 0u);
}

TEST(AVAudioPlayerNode, AFileDeletedOrCutShortWhileStreamingEndsInSilence) {
    for (bool truncate : {false, true}) {
        SCOPED_TRACE(truncate ? "truncated" : "deleted");
        // Declared before the rig and therefore destroyed after it, so the engine and node are
        // released before the file is cleaned up.
        auto f = std::make_unique<TempFile>(44100, 441000, 2, rampValue);
        Rig rig;
        std::atomic<int> done{0};
        // The file object opened here is a temporary that this call doesn't keep alive; the
        // segment reads through its own.
        rig.node->scheduleSegment(*f->open(), 0, 441000, nullptr, AVAudioPlayerNodeCompletionCallbackType::dataRendered,
                                  [&](AVAudioPlayerNodeCompletionCallbackType) { ++done; });
        rig.node->play();
        renderAll(rig, 4096);
        if (truncate)
            std::filesystem::resize_file(f->path, 100000);
        else
            std::filesystem::remove(f->path);
        // Together with the 4096 frames already rendered this passes the segment's 441000 frames,
        // so the last sample must be silent and the handler due however much data could be read.
        const auto rest = renderAll(rig, 441000);
        EXPECT_EQ(rest.back(), 0.0f);
        EXPECT_TRUE(waitFor([&] { return done == 1; }));
    }
}

TEST(AVAudioPlayerNode, AReaderThatFallsBehindPlaysSilenceAndIsCounted) {
    TempFile f(44100, 200000, 1, rampValue);
    auto engine = std::make_shared<AVAudioEngine>();
    auto node = std::make_shared<AVAudioPlayerNode>();
    // Realtime mode matters here: an offline render would wait for the reader and no gap could
    // occur.
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::realtime, AVAudioFormat::standard(44100, 1), 4096);
    engine->attach(node);
    engine->connect(node, engine->mainMixerNode(), AVAudioFormat::standard(44100, 1));
    engine->start();
    auto file = f.open();
    node->scheduleSegment(*file, 0, 200000, nullptr, AVAudioPlayerNodeCompletionCallbackType::dataRendered, nullptr);
    node->play();  // no prepare: the first cycles come before the reader
    std::vector<float> out(4096);
    AudioBufferList list{1, {{1, 4096 * 4, out.data()}}};
    std::size_t silent = 0, wrong = 0;
    for (AVAudioFrameCount at = 0; at < 200000; at += 4096) {
        OSStatus status = 0;
        AllocationCounter counter;
        engine->manualRenderingBlock()(4096, &list, &status);
        EXPECT_EQ(counter.count(), 0u);
        // The last of the 49 cycles starts at frame 196608 and has just 3392 frames inside the
        // segment; the rest isn't compared.
        for (AVAudioFrameCount i = 0; i < 4096 && at + i < 200000; ++i) {
            if (out[i] == 0) ++silent;
            else wrong += out[i] != rampValue(at + i);
        }
    }
    EXPECT_EQ(wrong, 0u);  // what plays is on its own frame
    // Whether the reader falls behind depends on timing, so silence isn't required; if there was
    // some, it must have been counted.
    if (silent > 0) EXPECT_GT(node->underruns(), 0u);
}

TEST(AVAudioPlayerNode, ItemsAtAnotherRateKeepPitchAndLength) {
    // 0.5 s of a 1 kHz tone at 48 kHz into a 44.1 kHz graph: 22050 frames of 1 kHz.
    enum Path { buffer, segment, mixer };
    TempFile f(48000, 24000, 1, [](AVAudioFrameCount i) { return sine(i, 48000); });
    for (Path path : {buffer, segment, mixer}) {
        SCOPED_TRACE(path);
        Rig rig;
        if (path == mixer) {  // the node plays at the file's rate; the mixer converts
            auto m = std::make_shared<AVAudioMixerNode>();
            rig.engine->attach(m);
            rig.engine->connect(rig.node, m, AVAudioFormat::standard(48000, 1));
            rig.engine->connect(m, rig.engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
            // Confirms that the conversion happens in the mixer, since the node's output already
            // has the file's rate.
            EXPECT_TRUE(m->convertsInput(0));
        }
        auto file = f.open();
        if (path == buffer) {
            auto b = AVAudioPCMBuffer::create(file->processingFormat(), 24000);
            file->read(*b);
            rig.node->scheduleBuffer(b);
        } else {
            rig.node->scheduleSegment(*file, 0, 24000, nullptr, AVAudioPlayerNodeCompletionCallbackType::dataRendered,
                                      nullptr);
        }
        rig.node->play();
        const auto all = renderAll(rig, 44100);
        std::size_t last = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (std::fabs(all[i]) > 0.01f) last = i;
        // The 0.01 threshold passes over faint filter ringing after the tone, and the margin of 3
        // frames allows for a last sample close to a zero crossing.
        EXPECT_NEAR(double(last + 1), 22050, 3);
        // Both measurements stay clear of the onset and the end, where the filter's edge response
        // would disturb them.
        EXPECT_NEAR(frequency({all.begin() + 100, all.begin() + 22000}, 44100), 1000, 1);
        float peak = 0;
        for (std::size_t i = 200; i < 22000; ++i) peak = std::max(peak, std::fabs(all[i]));
        EXPECT_NEAR(peak, 0.5f, 0.01f);
    }
}
