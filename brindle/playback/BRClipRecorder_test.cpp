/*
 * Records from a source whose samples encode their own frame number, so a finished file shows
 * exactly which frames it holds. The engine renders offline in cycles of 256 frames, the tap's
 * buffer size, and each render waits for the tap before the test goes on. The timing tests share
 * one start, which places the second cycle at 0.995 s, so that clip edges fall at known frames.
 * Completions gather into Result objects under the fixture's mutex, since they may run on the tap
 * thread or on the test's own.
 */
#include "brindle/playback/BRClipRecorder.hpp"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "brindle/internals/BRTimeHelpers.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

namespace {
// Frame n of the render holds (n - 256) / 32768: exact in a 16-bit file, 0 at the second cycle.
class RampSource : public AVAudioNode {
public:
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (UInt32 b = 0; b < out->mNumberBuffers; ++b) {
            auto* data = static_cast<float*>(out->mBuffers[b].mData);
            // Taken from the render timestamp, so the first cycle holds -256 to -1 and the second
            // 0 to 255. Dividing by 32768 makes one frame equal one 16-bit step.
            for (UInt32 i = 0; i < frames; ++i) data[i] = static_cast<float>(ts.mSampleTime + i - 256) / 32768;
        }
        return noErr;
    }
};

// What one clip's completion reported. The call count is there to show a completion that runs
// twice or not at all.
struct Result {
    std::optional<ClipRecording> clip;
    std::optional<ClipRecordingError> error;
    std::vector<int> values;  // the file's left channel in 16-bit steps, read during the completion
    int calls = 0;
    bool fileExistedDuringCall = false;
};

// Fails every write after the first.
class FailingRecorder : public BRClipRecorder {
public:
    using BRClipRecorder::BRClipRecorder;

protected:
    // The first write goes through, so the failure meets a clip that already has frames in its
    // file.
    void writeToFile(BRAudioFile& file, const AVAudioPCMBuffer& piece) override {
        if (writes_++ > 0) throw NSError("test", -1, {{NSLocalizedDescriptionKey, std::string("disk full")}});
        BRClipRecorder::writeToFile(file, piece);
    }

private:
    int writes_ = 0;
};

class BRClipRecorderTest : public BRGraphTest {
protected:
    template <class R = BRClipRecorder>
    std::shared_ptr<R> rig() {
        node_ = std::make_shared<BRNode>(std::make_shared<RampSource>(), true);
        engine_ = BRManager::engine();
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 256);
        BRManager::connect(node_->avAudioNode(), engine_->mainMixerNode(), BRSettings::audioFormat());
        // The tap is in place before the engine starts, and the test receives the strong
        // reference.
        auto recorder = BRClipRecorder::create<R>(node_);
        recorder_ = recorder;
        engine_->start();
        out_ = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 256);
        return recorder;
    }
    void render(int cycles) {
        for (int i = 0; i < cycles; ++i) engine_->renderOffline(256, *out_);
        // Taps are delivered on another thread; without this wait the checks could run before the
        // last buffer was handled.
        engine_->waitForTapDeliveries();
    }
    // After one cycle, starts the timeline so that the second cycle's buffer begins at 0.995 s.
    void startAtWorkedExample() {
        // One cycle has to be rendered first, or there is no last render time to count from.
        render(1);
        auto last = node_->avAudioNode()->lastRenderTime();
        ASSERT_TRUE(last);
        // The next cycle begins 256 frames after the last one; going back 0.995 s from there gives
        // the host time at which the timeline reads zero.
        const std::uint64_t base = last->hostTime() + AVAudioTime::hostTimeForSeconds(256.0 / 44100) -
                                   AVAudioTime::hostTimeForSeconds(0.995);
        auto recorder = recorder_.lock();
        recorder->start(AVAudioTime::withHostTime(base));
        ASSERT_TRUE(recorder->isStarted());
    }
    // Keeps a reference to the result, so tests declare results before the recorder, whose
    // destructor may still run completions.
    BRClipRecorder::Completion collect(Result& result) {
        return [&result, this](const ClipRecordingResult& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++result.calls;
            // Stays empty for an error of another domain, which is how a test tells a write error
            // from a recording error.
            if (r.error) result.error = clipRecordingError(*r.error);
            if (!r.clip) return;
            result.clip = r.clip;
            result.fileExistedDuringCall = std::filesystem::exists(r.clip->url.path());
            // Read here because the recorder deletes the file as soon as the completion returns.
            auto file = AVAudioFile::forReading(r.clip->url);
            auto b = AVAudioPCMBuffer::create(file->processingFormat(), static_cast<AVAudioFrameCount>(file->length()));
            file->read(*b);
            for (AVAudioFrameCount i = 0; i < b->frameLength(); ++i)
                result.values.push_back(static_cast<int>(std::lround(b->floatChannelData()[0][i] * 32768)));
        };
    }
    static std::vector<int> range(int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    }

    std::mutex mutex_;
    std::shared_ptr<BRNode> node_;
    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<AVAudioPCMBuffer> out_;
    // Owned by the test, whose results it must not outlive.
    std::weak_ptr<BRClipRecorder> recorder_;
};
}  // namespace

TEST_F(BRClipRecorderTest, RefusesClipsThatCannotBeRecorded) {
    Result r;
    auto recorder = rig();
    // The clip from 1 to 3 has half a second left at 2.5 and is accepted. At 3 the same clip is
    // over, and the first pair below is refused.
    recorder->setCurrentTime(2.5);
    EXPECT_NO_THROW(recorder->recordClip(1, 2, nullptr, collect(r)));
    recorder->setCurrentTime(3);
    for (auto [time, duration] : {std::pair{1.0, 2.0}, {-0.1, 5.0}, {4.0, 0.0}, {std::nan(""), 1.0}, {4.0, std::nan("")}}) {
        try {
            recorder->recordClip(time, duration, nullptr, collect(r));
            ADD_FAILURE() << time << " " << duration;
        } catch (const NSError& error) {
            EXPECT_EQ(clipRecordingError(error), ClipRecordingError::invalidParameters);
            EXPECT_EQ(error.localizedDescription(), "Invalid Parameters");
        }
    }
    EXPECT_TRUE(recorder->isRecording());
}

TEST_F(BRClipRecorderTest, ClipsHoldExactlyTheirFrames) {
    Result across, inside, late, endsAtBuffer;
    auto recorder = rig();
    int insideTaps = 0;
    // Starts at 220.5, cut to frame 220, and ends at 308.7, cut to 308: frames 220 to 307, with 36
    // from the first buffer and 52 from the second.
    recorder->recordClip(1.0, 0.002, nullptr, collect(across));
    // Lies within one buffer: 44.1 and 132.3 are cut to 44 and 132, so its tap runs once, with 88
    // frames.
    recorder->recordClip(0.996, 0.002, [&](const AVAudioPCMBuffer& piece, const std::shared_ptr<AVAudioTime>&) {
        ++insideTaps;
        EXPECT_EQ(piece.frameLength(), 88u);
    }, collect(inside));
    // Begins before the first buffer and ends at 1.1, after the last one rendered here, so it is
    // still pending when the checks begin.
    recorder->recordClip(0.5, 0.6, nullptr, collect(late));
    // Ends where the first recorded buffer ends.
    recorder->recordClip(0.995 + 128.0 / 44100, 128.0 / 44100, nullptr, collect(endsAtBuffer));
    startAtWorkedExample();
    render(3);

    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_TRUE(across.clip);
    EXPECT_EQ(across.calls, 1);
    EXPECT_DOUBLE_EQ(across.clip->startTime, 1.0);
    EXPECT_EQ(across.values, range(220, 307));
    EXPECT_NEAR(across.clip->duration, 88.0 / 44100, 1e-12);
    EXPECT_TRUE(across.fileExistedDuringCall);
    EXPECT_FALSE(std::filesystem::exists(across.clip->url.path()));
    EXPECT_EQ(across.clip->url.pathExtension(), "caf");

    ASSERT_TRUE(inside.clip);
    EXPECT_EQ(inside.values, range(44, 131));
    EXPECT_EQ(insideTaps, 1);

    // Finished by the buffer it ends with (the frame at each edge is down to rounding).
    ASSERT_TRUE(endsAtBuffer.clip);
    ASSERT_GE(endsAtBuffer.values.size(), 127u);
    EXPECT_NEAR(endsAtBuffer.values.front(), 128, 1);
    EXPECT_NEAR(endsAtBuffer.values.back(), 255, 1);

    EXPECT_EQ(late.calls, 0);  // still recording
    EXPECT_TRUE(recorder->isRecording());
    // The stop below runs the late clip's completion on this thread, and that completion takes
    // this mutex. It is locked again afterwards because the guard will unlock it at the end of the
    // test.
    mutex_.unlock();
    int closures = 0;
    recorder->stop([&] { ++closures; });
    mutex_.lock();
    EXPECT_EQ(closures, 1);
    ASSERT_TRUE(late.clip);
    EXPECT_NEAR(late.clip->startTime, 0.995, 1e-9);
    EXPECT_EQ(late.values, range(0, 3 * 256 - 1));  // every buffer from the first covered one, whole
}

// Covers stop in three states: before a start, with clips pending, and with none left. The closure
// is counted once per clip, so three in total.
TEST_F(BRClipRecorderTest, StopFinishesEveryPendingClipOnce) {
    Result a, b, c;
    auto recorder = rig();
    int closures = 0;
    recorder->stop([&] { ++closures; });  // not started
    recorder->recordClip(1.0, 5, nullptr, collect(a));
    recorder->recordClip(2.0, 5, nullptr, collect(b));
    recorder->recordClip(0.9, 5, nullptr, collect(c));
    startAtWorkedExample();
    // Two cycles reach from 0.995 to about 1.0066, so the clip at 2.0 gets no buffer and comes
    // back as empty.
    render(2);
    recorder->stop([&] { ++closures; });
    EXPECT_EQ(closures, 3);
    EXPECT_EQ(a.calls + b.calls + c.calls, 3);
    EXPECT_TRUE(a.clip && c.clip);
    EXPECT_EQ(b.error, ClipRecordingError::clipIsEmpty);
    recorder->start(nullptr);
    recorder->stop([&] { ++closures; });  // none pending
    EXPECT_EQ(closures, 3);
}

TEST_F(BRClipRecorderTest, StopRecordingRunsItsClosureOnTheMainQueueOnceAllFinished) {
    Result a, b, c;
    auto recorder = rig();
    bool ran = false;
    recorder->stopRecording(std::nullopt, [&] { ran = true; });
    EXPECT_TRUE(ran);  // nothing pending: at once

    recorder->recordClip(0.9, 10, nullptr, collect(a));
    recorder->recordClip(1.0, 10, nullptr, collect(b));
    startAtWorkedExample();
    render(1);
    ran = false;
    std::thread::id ranOn;
    // The tap has reached about 1.0008, short of 1.002, so both clips stay pending until the next
    // cycle covers the new end.
    recorder->stopRecording(1.002, [&] {
        ran = true;
        ranOn = std::this_thread::get_id();
    });
    render(2);
    // The closure is queued on the main queue, which runs only when this thread turns the run
    // loop. The wait is limited to 200 rounds of about a millisecond.
    for (int i = 0; i < 200 && !ran; ++i) {
        RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(a.calls, 1);
    ASSERT_TRUE(b.clip);
    EXPECT_EQ(b.values, range(220, 307));  // 1.0 to 1.002

    // An end the tap has already passed finishes the clip at once.
    recorder->recordClip(1.0, 10, nullptr, collect(c));
    render(1);
    // Zero lies behind the tap's mark, so the completion runs inside this call and no further
    // render is needed.
    recorder->stopRecording(0, nullptr);
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(recorder->isRecording());
}

TEST_F(BRClipRecorderTest, FileFailuresFinishTheClipOnceWithTheError) {
    {
        Result r;
        auto recorder = rig<FailingRecorder>();
        recorder->recordClip(0.995, 1.0, nullptr, collect(r));
        startAtWorkedExample();
        // The second cycle's write succeeds and the third's fails, which finishes the clip; the
        // fourth cycle and the stop find nothing pending, so one call is expected.
        render(3);
        recorder->stop();
        EXPECT_EQ(r.calls, 1);
        EXPECT_FALSE(r.clip);
        EXPECT_FALSE(r.error);  // not a recording error: the write's own
    }
    // Renews the fixture's state for the second half, which needs a fresh engine and timeline.
    TearDown();
    SetUp();
    Result r;
    auto recorder = rig();
    recorder->recordClip(0.995, 1.0, nullptr, collect(r));
    // A plain file where the temporary folder was: no file can be made in it, not even by root.
    std::string dir = NSTemporaryDirectory();
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    // Renamed, not deleted, so that the folder's contents survive. The path lost its trailing
    // slashes above so that the suffix makes a sibling name.
    std::filesystem::rename(dir, dir + ".away");
    std::ofstream(dir) << "in the way";
    startAtWorkedExample();
    render(2);
    // The folder is restored before the recorder stops and the results are checked.
    std::filesystem::remove(dir);
    std::filesystem::rename(dir + ".away", dir);
    recorder->stop();
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.clip);
}

// Leaving the inner block drops the last strong reference, as the fixture and the tap hold weak
// ones. The destructor then finishes the clip on this thread, so the result is ready on the next
// line, with the one rendered buffer of 256 frames in it.
TEST_F(BRClipRecorderTest, DestructionAnswersPendingClips) {
    Result r;
    {
        auto recorder = rig();
        recorder->recordClip(0.995, 1.0, nullptr, collect(r));
        startAtWorkedExample();
        render(1);
    }
    EXPECT_EQ(r.calls, 1);
    ASSERT_TRUE(r.clip);
    EXPECT_EQ(r.values.size(), 256u);
    EXPECT_FALSE(std::filesystem::exists(r.clip->url.path()));
}
