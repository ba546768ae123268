/*
 * The tests drive an offline engine by hand, so the amount of audio is set by frame counts and not
 * by the clock. `render` pulls frames and waits for the tap deliveries after each step, which lets
 * the assertions that follow read settled file lengths and flags. Expected lengths are multiples
 * of 1024 frames, the tap's buffer size here.
 */
#include "brindle/audiofile/BRNodeRecorder.hpp"

#include <chrono>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

namespace {
// An offline engine whose main mixer (silent, 44.1 kHz stereo), in a framework node, is recorded.
class BRNodeRecorderTest : public BRAudioFileTestBase {
protected:
    void SetUp() override {
        BRAudioFileTestBase::SetUp();
        engine_ = std::make_shared<AVAudioEngine>();
        // Manual rendering has to be chosen before the engine starts. The 4096 is the most frames
        // one render call may ask for, hence the same step in `render`.
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                           4096);
        mixer_ = std::make_shared<BRNode>(engine_->mainMixerNode(), false);
        engine_->start();
    }
    void TearDown() override {
        // The engine stops before the base class deletes the test's folder.
        engine_->stop();
        BRAudioFileTestBase::TearDown();
    }
    // Renders in engine-sized steps, letting the tap thread keep up.
    void render(AVAudioFrameCount frames) {
        auto b = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 4096);
        while (frames > 0) {
            // The last step takes what is left: 132,300 frames are 32 steps of 4096 and one of
            // 1228.
            AVAudioFrameCount n = std::min<AVAudioFrameCount>(frames, 4096);
            engine_->renderOffline(n, *b);
            engine_->waitForTapDeliveries();
            frames -= n;
        }
    }
    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<BRNode> mixer_;
};
}  // namespace

TEST_F(BRNodeRecorderTest, StopsItselfOnceTheDurationIsReached) {
    auto recorder = BRNodeRecorder::create(mixer_);
    recorder->setDurationToRecord(2);
    recorder->record();
    EXPECT_TRUE(recorder->isRecording());
    // One second more than the limit, so the recording ends only if the recorder stops itself.
    render(44100 * 3);
    EXPECT_FALSE(recorder->isRecording());
    // 86 buffers hold 88,064 frames, just under 2 s, so the check after the 87th is the first to
    // reach the limit.
    EXPECT_EQ(recorder->audioFile()->length(), 87 * 1024);  // 89,088 frames, about 2.02 s
    EXPECT_NEAR(recorder->recordedDuration(), 89088.0 / 44100, 1e-9);
}

TEST_F(BRNodeRecorderTest, RecordsIntoNewTemporaryFilesAndAppendsAfterAStop) {
    auto a = BRNodeRecorder::create(mixer_);
    // Bus 1 is never tapped here: creating a recorder opens its file but does not touch the node.
    auto b = BRNodeRecorder::create(mixer_, nullptr, 1);
    auto fa = a->audioFile(), fb = b->audioFile();
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(fa->url(), fb->url());
    // `NSTemporaryDirectory()` ends in a slash and the directory path does not, so one is added to
    // compare them.
    EXPECT_EQ(fa->directoryPath().path() + "/", NSTemporaryDirectory());
    EXPECT_TRUE(UUID::fromString(fa->fileName()).has_value());
    EXPECT_EQ(fa->fileExt(), "caf");

    a->record();
    // Of 2048 + 4096 + 1024 frames the middle part falls while stopped. A tap left in place would
    // give 7 * 1024 frames instead of 3 * 1024.
    render(2048);
    a->stop();
    render(4096);  // not recorded
    a->record();
    render(1024);
    a->stop();
    EXPECT_EQ(a->audioFile()->length(), 3 * 1024);
}

TEST_F(BRNodeRecorderTest, RefusalsAreLoggedAndChangeNothing) {
    OSLogCapture capture;
    auto idle = BRNodeRecorder::create();
    idle->record();
    EXPECT_FALSE(idle->isRecording());
    EXPECT_TRUE(logged(capture, "Error: input node is nil"));
    // The refused `record` never set the flag, so `stop` has nothing to end and only warns.
    idle->stop();
    EXPECT_TRUE(logged(capture, "Warning: Cannot stop recording, already stopped"));

    auto r = BRNodeRecorder::create(mixer_);
    r->record();
    r->record();
    EXPECT_TRUE(logged(capture, "Warning: already recording"));
    EXPECT_TRUE(logged(capture, "Recording using format "));
    r->stop();
    // A bus the node does not have installs nothing.
    auto wrongBus = BRNodeRecorder::create(mixer_, nullptr, 3);
    // `installTap` throws an NSException for this bus; `record` catches it and puts the flag back
    // to false.
    wrongBus->record();
    EXPECT_FALSE(wrongBus->isRecording());
}

TEST_F(BRNodeRecorderTest, ResetStopsAndClearsWithTheProcessingSettings) {
    // A 16-bit integer file, so that the change to the processing format's 32-bit float shows
    // after the reset.
    auto given = BRAudioFile::forReading(write("take.wav", {{0.5f}, {0.5f}}, 44100, 16, false));
    OSLogCapture capture;
    auto r = BRNodeRecorder::create(mixer_, given);
    r->record();
    render(2048);
    EXPECT_GT(r->recordedDuration(), 0);
    // Called while still recording, so the stop inside `reset` is covered too.
    r->reset();
    EXPECT_FALSE(r->isRecording());
    EXPECT_EQ(r->recordedDuration(), 0);
    EXPECT_TRUE(logged(capture, "File has been cleared"));
    auto after = r->audioFile();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->url(), given->url());
    EXPECT_EQ(after->length(), 0);
    // recreated from the processing format, so the 16-bit file comes back as 32-bit float
    EXPECT_EQ(after->fileFormat()->streamDescription().mBitsPerChannel, 32u);
    EXPECT_NE(after->fileFormat()->streamDescription().mFormatFlags & kAudioFormatFlagIsFloat, 0u);
}

TEST_F(BRNodeRecorderTest, StoppingWaitsOneBufferWhenFixingTruncatedRecordings) {
    // This setting is shared by the whole process, so it is put back before the assertion.
    BRSettings::setFixTruncatedRecordings(true);
    auto r = BRNodeRecorder::create(mixer_);
    r->record();
    render(1024);
    auto start = std::chrono::steady_clock::now();
    r->stop();
    auto waited = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    BRSettings::setFixTruncatedRecordings(false);
    // One buffer lasts 1024 / 44100 s, or 23,219.95 microseconds, which the cast in `stop` cuts to
    // 23,219.
    EXPECT_GE(waited.count(), 23219);
}
