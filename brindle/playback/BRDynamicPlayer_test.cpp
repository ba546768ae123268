/*
 * Tests the player on the shared BRManager engine, both by inspecting its chain and by listening
 * to its output. The fixture writes a silent or 1 kHz file, render() plays it offline, and
 * measure() reduces the samples to onset, end and frequency. With these the tests check when the
 * time-pitch node exists, that rate and pitch act independently, and how a start time maps to
 * output frames.
 */
#include "brindle/playback/BRDynamicPlayer.hpp"

#include <cmath>
#include <filesystem>
#include <functional>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
class BRDynamicPlayerTest : public BRGraphTest {
protected:
    void TearDown() override {
        std::filesystem::remove(path_);
        BRGraphTest::TearDown();
    }
    // Stereo at 44.1 kHz: 0.1 s of silence, or a second of 1 kHz at half scale.
    std::shared_ptr<AVAudioFile> file(bool tone = false) {
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, 44100.0},
                                 {AVNumberOfChannelsKey, std::int64_t{2}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        {
            // The inner block destroys the writer before the file is opened for reading, so its
            // data and header are complete by then.
            auto out = AVAudioFile::forWriting(URL::fileURLWithPath(path_), settings);
            const AVAudioFrameCount frames = tone ? 44100 : 4410;
            auto b = AVAudioPCMBuffer::create(out->processingFormat(), frames);
            // Without a tone the loop ends at once and the buffer is written as it was created,
            // for the silent file.
            for (AVAudioFrameCount i = 0; tone && i < frames; ++i)
                b->floatChannelData()[0][i] = b->floatChannelData()[1][i] =
                    0.5f * float(std::sin(2 * M_PI * 1000 * i / 44100.0));
            // write() takes as many frames as frameLength says, not the buffer's capacity.
            b->setFrameLength(frames);
            out->write(*b);
        }
        return AVAudioFile::forReading(URL::fileURLWithPath(path_));
    }
    // The left channel of `frames` frames of the player, offline in 512-frame cycles.
    static std::vector<float> render(const std::shared_ptr<BRDynamicPlayer>& player, std::size_t frames,
                                     const std::function<void()>& play) {
        auto engine = BRManager::engine();
        // Manual rendering has to be enabled while the engine is stopped, so it comes before
        // start(). play() follows once the engine runs.
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        BRManager::connect(player->avAudioUnitOrNode(), engine->mainMixerNode(), BRSettings::audioFormat());
        engine->start();
        play();
        auto out = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
        std::vector<float> left;
        // Whole cycles are rendered, so the result can be longer than asked: 132300 frames become
        // 259 cycles, or 132608.
        while (left.size() < frames) {
            AllocationCounter counter;
            engine->renderOffline(512, *out);
            // Rendering must not allocate. The count is read before the insert below, which may
            // grow the vector.
            EXPECT_EQ(counter.count(), 0u);
            left.insert(left.end(), out->floatChannelData()[0], out->floatChannelData()[0] + 512);
        }
        return left;
    }
    // Positions are in output frames. The end is one past the last loud sample, so end minus onset
    // is the length, and silence leaves all three at 0.
    struct Heard {
        std::size_t onset = 0, end = 0;
        double frequency = 0;
    };
    static Heard measure(const std::vector<float>& x) {
        Heard h;
        bool started = false;
        // The threshold is a tenth of the tone's peak of 0.5. Quiet samples inside the tone don't
        // end it, as the end keeps moving to the latest loud one.
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > 0.05f) {
                if (!started) h.onset = i;
                started = true;
                h.end = i + 1;
            }
        std::size_t first = 0, last = 0, n = 0;
        // Uses the middle half of the sound, away from its edges: for 44100 frames from 0, frames
        // 11025 to 33075.
        const std::size_t from = h.onset + (h.end - h.onset) / 4, to = h.onset + (h.end - h.onset) * 3 / 4;
        // Counts upward zero crossings. n of them span n − 1 periods: 11 crossings over 441 frames
        // give 10 × 44100 / 441 = 1000 Hz. Fewer than two give 0.
        for (std::size_t i = from + 1; i < to; ++i)
            if (x[i - 1] < 0 && x[i] >= 0) {
                if (!n) first = i;
                last = i;
                ++n;
            }
        h.frequency = n > 1 ? (n - 1) * 44100.0 / double(last - first) : 0;
        return h;
    }
    static bool logged(const OSLogCapture& capture, const std::string& text) {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // The fixture is built anew for each test, so each gets a file name of its own.
    std::string path_ = NSTemporaryDirectory() + "dynamic-" + UUID().uuidString() + ".wav";
};
}  // namespace

TEST_F(BRDynamicPlayerTest, TheTimePitchNodeComesAndGoesWithNeutralValues) {
    std::shared_ptr<BRDynamicPlayer> player;
    {
        // Each capture lives in its own block, so a match belongs to the step inside that block.
        OSLogCapture capture;
        player = BRDynamicPlayer::create(file());
        EXPECT_TRUE(logged(capture, "👉 Player → Fader using <AVAudioFormat"));
    }
    EXPECT_DOUBLE_EQ(player->rate(), 1.0);
    EXPECT_DOUBLE_EQ(player->pitch(), 0.0);
    EXPECT_FALSE(player->timePitchNode());
    {
        OSLogCapture capture;
        player->setRate(2);
        EXPECT_TRUE(logged(capture, "👉 Creating BRTimePitch"));
        EXPECT_TRUE(logged(capture, "👉 Player → Time Pitch → Fader using"));
    }
    ASSERT_TRUE(player->timePitchNode());
    EXPECT_TRUE(player->timePitchNode()->isStarted());
    // Looks from the fader's input backwards, which shows that the node is really in the chain and
    // not merely created.
    auto into = BRManager::engine()->inputConnectionPoint(player->faderNode()->avAudioUnit(), 0);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->node(), player->timePitchNode()->avAudioUnitOrNode());
    // The node limits the rate to 32, and the player reports the node's value.
    player->setRate(40);
    EXPECT_DOUBLE_EQ(player->rate(), 32);

    player->play();
    player->stop();
    EXPECT_FALSE(player->timePitchNode()->isStarted());
    player->play();
    EXPECT_TRUE(player->timePitchNode()->isStarted());
    player->setRate(1);  // removed also while playing; the play restarts
    EXPECT_FALSE(player->timePitchNode());
    EXPECT_TRUE(player->isPlaying());

    // The player is still playing here, so the node is inserted during playback.
    player->setPitch(300);
    ASSERT_TRUE(player->timePitchNode());
    EXPECT_DOUBLE_EQ(player->pitch(), 300);
    EXPECT_DOUBLE_EQ(player->rate(), 1);
    player->setPitch(0);  // stays while playing
    ASSERT_TRUE(player->timePitchNode());
    player->stop();
    // The pitch is already 0, and setting an equal value returns early. Going to 1 first lets the
    // next call reach the removal.
    player->setPitch(1);
    player->setPitch(0);  // goes once stopped
    EXPECT_FALSE(player->timePitchNode());
    player->detach();
}

TEST_F(BRDynamicPlayerTest, RateChangesSpeedAtTheSamePitchAndPitchChangesPitchAtTheSameLength) {
    // Expected values for one second of 1 kHz: the length is 1 / rate seconds and the frequency
    // 1000 × 2^(pitch / 1200), pitch being in cents, so 1200 doubles it to 2000 Hz.
    struct Case {
        const char* name;
        double rate, pitch;
        double seconds, frequency;
    };
    const Case cases[] = {
        {"rate 2", 2, 0, 0.5, 1000},
        {"rate 0.5", 0.5, 0, 2.0, 1000},
        {"an octave up", 1, 1200, 1.0, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = BRDynamicPlayer::create(file(true));
        player->setRate(c.rate);
        player->setPitch(c.pitch);
        // Three seconds leave room for the longest case, which lasts two at rate 0.5.
        const auto heard = measure(render(player, 3 * 44100, [&] { player->play(); }));
        // Within the pitch shifter's window of the length, within its splices of the pitch.
        EXPECT_NEAR(double(heard.end - heard.onset), c.seconds * 44100, 2048);
        // Allows 3 percent: 30 Hz around 1000, 60 Hz around 2000.
        EXPECT_NEAR(heard.frequency, c.frequency, c.frequency * 0.03);
        player->detach();
        // The cases share one engine, which render() leaves running in manual mode, so it is reset
        // before the next case.
        BRGraphTest::resetAll();
    }
}

TEST_F(BRDynamicPlayerTest, AStartTimeCountsInTheFilesFramesAtTheRate) {
    // At rate 2 a start at sample time 44100 is scheduled at 88200 of the source's timeline,
    // which the time-pitch node reads twice as fast: it is heard after 44100 output frames.
    auto player = BRDynamicPlayer::create(file(true));
    player->setRate(2);
    // Two seconds are enough: the tone starts near frame 44100 and lasts about 22050 frames at
    // rate 2, ending near 66150 of 88200.
    const auto heard = measure(render(player, 2 * 44100, [&] { player->play(AVAudioTime::withSampleTime(44100, 44100)); }));
    EXPECT_NEAR(double(heard.onset), 44100, 2048);
    player->detach();
}
