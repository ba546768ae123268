/*
 * Plays, pauses, loops, reverses and fades short generated files and checks what comes out, either
 * in the player's buffer or in the rendered samples. Most files are ramps whose sample value is
 * the frame index, so a sample read back tells which file frame it came from. Tests that render
 * first rig the player to the test graph, then render a chosen number of frames, and detach the
 * player at the end. Log captures stand in for results that have no return value, such as refused
 * setters, refused plays and failed reads.
 */
#include "brindle/playback/BRAudioPlayer.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "brindle/playback/testing/BRPlayerTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
class BRAudioPlayerTest : public BRPlayerTestBase {
protected:
    // A float file whose frame i holds value(i) on every channel.
    std::shared_ptr<BRAudioFile> file(double rate, AVAudioFrameCount frames, std::int64_t channels,
                                      const std::function<float(AVAudioFrameCount)>& value) {
        const auto path = writeFile(rate, frames, channels, [&](AVAudioFrameCount i, int) { return value(i); });
        return BRAudioFile::forReading(URL::fileURLWithPath(path));
    }
    // Frame i holds the value i, which a float keeps exactly up to 2^24. The longest ramp here has
    // 441000 frames, so samples can be compared with frame numbers without a tolerance.
    std::shared_ptr<BRAudioFile> ramp(double rate, AVAudioFrameCount frames, std::int64_t channels = 1) {
        return file(rate, frames, channels, [](AVAudioFrameCount i) { return float(i); });
    }
    std::shared_ptr<BRAudioFile> constant(AVAudioFrameCount frames, std::int64_t channels) {
        return file(44100, frames, channels, [](AVAudioFrameCount) { return 1.0f; });
    }
    void rig(const std::shared_ptr<BRAudioPlayer>& player) { BRPlayerTestBase::rig(player->avAudioNode()); }
};
}  // namespace

// The steps share one player and run in order, so each starts from the region the step before left
// behind. A refused value must leave both ends as they were, which is why wantStart and wantEnd
// stay at 2 and 4 through the four refused steps.
TEST_F(BRAudioPlayerTest, LazyBufferingAndTheRegionSetters) {
    std::shared_ptr<BRAudioPlayer> player;
    {
        OSLogCapture capture;
        // The last argument makes the player lazy: creation reads no samples, and the first
        // request for the buffer does.
        player = BRAudioPlayer::create(*ramp(44100, 441000), false, true);
        EXPECT_FALSE(logged(capture, "frames into buffer"));  // not read yet
        ASSERT_TRUE(player->audioFileBuffer());
        EXPECT_TRUE(logged(capture, "read 441000 frames into buffer"));
    }
    EXPECT_DOUBLE_EQ(player->duration(), 10);
    struct Step {
        const char* name;
        bool start;  // the start setter, else the end setter
        double value;
        double wantStart, wantEnd;
        const char* log;
    };
    const Step steps[] = {
        {"end 4", false, 4, 0, 4, "BRAudioPlayer.endTime = 4.0, endingFrame: 176400"},
        {"start 2", true, 2, 2, 4, "BRAudioPlayer.startTime = 2.0, startingFrame: 88200"},
        {"start after the end", true, 5, 2, 4, "cannot set a startTime bigger than the endTime: 4.0 seconds"},
        {"end past the file", false, 11, 2, 4, "cannot set an endTime more than file's duration: 10.0 seconds or less than startTime: 2.0 seconds"},
        {"end before the start", false, 1, 2, 4, "less than startTime"},
        {"negative start", true, -1, 2, 4, "cannot set startTime to -1.0 seconds"},
        {"end 0: the whole file", false, 0, 2, 10, nullptr},
        {"the earlier end again", false, 4, 2, 4, "BRAudioPlayer.endTime = 4.0"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        OSLogCapture capture;
        if (s.start)
            player->setStartTime(s.value);
        else
            player->setEndTime(s.value);
        EXPECT_DOUBLE_EQ(player->startTime(), s.wantStart);
        EXPECT_DOUBLE_EQ(player->endTime(), s.wantEnd);
        if (s.log) EXPECT_TRUE(logged(capture, s.log));
        else EXPECT_FALSE(logged(capture, "frames into buffer"));  // no rebuild
    }
    // The region is 2 s to 4 s, so the buffer holds 2 * 44100 = 88200 frames. Its first sample is
    // file frame 2 * 44100, which on the ramp is again 88200.
    EXPECT_EQ(player->audioFileBuffer()->frameLength(), 88200u);
    EXPECT_EQ(player->audioFileBuffer()->frameCapacity(), 441000u);  // sized for the whole file
    EXPECT_EQ(player->audioFileBuffer()->floatChannelData()[0][0], 88200.0f);
}

// Reversing mirrors the region within the whole file. In a 10 s file the region 1 s to 3 s becomes
// 10 - 1 = 9 s back to 10 - 3 = 7 s, so the samples run from frame 396899 down to frame 308700,
// which is 88200 frames with both ends included.
TEST_F(BRAudioPlayerTest, AReversedRegionReadsTheMirroredFramesBackwards) {
    auto player = BRAudioPlayer::create(*ramp(44100, 441000));
    player->setEndTime(3);
    player->setStartTime(1);
    player->setReversed(true);
    const auto& b = *player->audioFileBuffer();
    ASSERT_EQ(b.frameLength(), 88200u);
    EXPECT_EQ(b.floatChannelData()[0][0], 9 * 44100.0f - 1);  // file second 9 back to second 7
    EXPECT_EQ(b.floatChannelData()[0][88199], 7 * 44100.0f);
}

// The file is constant 1, so each buffer sample is the gain itself. Running it with one and two
// channels catches a gain that steps once per sample instead of once per frame, since the channels
// would then differ.
TEST_F(BRAudioPlayerTest, FadesStepOncePerFrameWithOneGainOnEveryChannel) {
    for (std::int64_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        auto player = BRAudioPlayer::create(*constant(3 * 44100, channels));
        player->setFadeInTime(1);
        auto b = player->audioFileBuffer();
        for (std::int64_t c = 0; c < channels; ++c) {
            const float* x = b->floatChannelData()[c];
            // The gain starts from 0.01 and grows by a factor of 100 over the 44100 frames. The
            // first step is taken before the first frame, so frame i has i + 1 steps behind it and
            // frame 44099 lands on 1.
            EXPECT_FLOAT_EQ(x[0], float(0.01 * std::pow(100.0, 1.0 / 44100)));
            EXPECT_FLOAT_EQ(x[22049], float(0.01 * std::pow(100.0, 22050.0 / 44100)));  // halfway: 0.1
            EXPECT_FLOAT_EQ(x[44099], 1.0f);  // the fade-in ends at 1
            EXPECT_FLOAT_EQ(x[44100], 1.0f);
        }
        player->setFadeInTime(0);
        player->setFadeOutTime(1);
        b = player->audioFileBuffer();
        for (std::int64_t c = 0; c < channels; ++c) {
            const float* x = b->floatChannelData()[c];
            EXPECT_FLOAT_EQ(x[2 * 44100], 1.0f);
            // The fade-out begins at 2 s with a frame still at full gain, so this one is a single
            // step down. The last frame has 44099 steps behind it, one short of 1/25, hence the
            // tolerance on the next check.
            EXPECT_FLOAT_EQ(x[2 * 44100 + 1], float(std::pow(25.0, -1.0 / 44100)));
            EXPECT_NEAR(x[3 * 44100 - 1], 1.0 / 25, 1e-4);  // down by 25 over the fade-out
        }
    }
}

TEST_F(BRAudioPlayerTest, PlaysOnceWithOneCompletionAndStopRunsNone) {
    auto player = BRAudioPlayer::create(*ramp(44100, 1000));
    rig(player);
    int completions = 0;
    // The handler runs after the player has left its playing state, so a handler may start the
    // next play itself without being told that one is under way.
    player->completionHandler = [&] {
        ++completions;
        EXPECT_FALSE(player->isPlaying());
    };
    player->play();
    {
        OSLogCapture capture;
        player->start();
        EXPECT_TRUE(logged(capture, "BRAudioPlayer Warning: already playing"));
    }
    player->play();  // a new play of the region: the cut one's end must not stop it
    // 1536 frames reach past the 1000-frame region, so the ramp's last value is followed by
    // silence.
    auto left = render(1536);
    EXPECT_EQ(left[999], 999.0f);
    EXPECT_EQ(left[1000], 0.0f);
    EXPECT_TRUE(pumpUntil([&] { return completions > 0; }));
    // Gives a second completion, left over from the play that was cut short, the chance to arrive
    // before the count is checked.
    settle();
    EXPECT_EQ(completions, 1);

    player->play();
    render(512);
    player->stop();
    EXPECT_NEAR(player->currentTime(), 0.0, 1e-9);  // the time it had reached: the last render's start
    render(1024);
    settle();
    EXPECT_EQ(completions, 1);
    // The handler refers to a local counter that is destroyed before the player, so it is cleared
    // while both still exist.
    player->completionHandler = nullptr;
    player->detach();
}

TEST_F(BRAudioPlayerTest, PauseResumesWhereItPausedAndStopRecordsTheTimeReached) {
    auto player = BRAudioPlayer::create(*ramp(44100, 44100));
    rig(player);
    player->play();
    render(2048);
    player->pause();
    EXPECT_TRUE(player->isPaused());
    player->stop();  // stays paused
    EXPECT_TRUE(player->isPaused());
    player->play(0.5, 0.75);  // the region changes, the node resumes where it paused
    EXPECT_EQ(render(512)[0], 2048.0f);
    render(1024);
    player->stop();
    // In all 2048 + 512 + 1024 = 3584 frames were rendered. The time is read at the start of the
    // last 512-frame cycle, which is 3584 - 512 = 3072.
    EXPECT_NEAR(player->currentTime(), 3072.0 / 44100, 1e-9);
    player->detach();
}

// The playhead is the region's start plus the time played, wrapped to the region's length when
// looping. With the region 2 s to 4 s, 2.5 s of looping is one full pass and 0.5 s more, so the
// playhead is at 2.5 s.
TEST_F(BRAudioPlayerTest, PlayheadFollowsTheRegionAndItsLoops) {
    struct Case {
        bool looping;
        double rendered, playhead;
    };
    for (const Case c : {Case{false, 1.0, 3.0}, Case{true, 1.0, 3.0}, Case{true, 2.5, 2.5}}) {
        SCOPED_TRACE(c.rendered);
        auto player = BRAudioPlayer::create(*ramp(44100, 5 * 44100), c.looping);
        rig(player);
        player->play(2, 4);
        render(std::size_t(c.rendered * 44100) + 512);  // positions are read at the last render's start
        EXPECT_NEAR(player->playhead(), c.playhead, 0.02);
        player->stop();
        player->detach();
        BRGraphTest::resetAll();
    }
}

TEST_F(BRAudioPlayerTest, LoopingOffStopsAtTheEndOfThePassUnderWay) {
    // Region 1 s … 3 s: a pass of 2 s, however far the play is into its passes.
    struct Case {
        double rendered, wait;
    };
    // The wait is what remains of the current pass: 2 - 1.25 = 0.75 s in the first, and 2 - 0.5 =
    // 1.5 s in the second, where one pass is already over.
    for (const Case c : {Case{1.25, 0.75}, Case{2.5, 1.5}}) {
        SCOPED_TRACE(c.rendered);
        TestClock clock(100);
        auto player = BRAudioPlayer::create(*ramp(44100, 4 * 44100), true);
        rig(player);
        int completions = 0;
        player->completionHandler = [&] { ++completions; };
        player->play(1, 3);
        render(std::size_t(c.rendered * 44100) + 512);
        player->setLooping(false);
        // Nothing is rendered from here on, so the stop has to come from the test clock. It is
        // checked 0.05 s before and 0.05 s after the expected end.
        clock.advance(c.wait - 0.05);
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(player->isPlaying());
        clock.advance(0.1);
        RunLoop::main().runUntilIdle();
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(completions, 1);
        player->completionHandler = nullptr;
        player->detach();
        BRGraphTest::resetAll();
    }
}

TEST_F(BRAudioPlayerTest, UnreadableAndEmptyFilesAreRefusedAndAFailedReplaceKeepsTheFile) {
    {
        // A file object whose bytes on disk have turned to garbage: it cannot be opened again.
        auto garbage = ramp(44100, 100);
        std::ofstream(garbage->url().path()) << "not audio, only bytes";
        OSLogCapture capture;
        EXPECT_THROW(BRAudioPlayer::create(*garbage), NSError);
        EXPECT_TRUE(logged(capture, "BRAudioPlayer Error: cannot open file " + garbage->fileNamePlusExtension() + " for reading"));
        NSError error("", 0);
        // With an error object passed in, the same failure gives back no player instead of
        // throwing. The replace below follows the same rule.
        EXPECT_FALSE(BRAudioPlayer::create(*garbage, false, false, nullptr, &error));
    }
    {
        // A 0-frame file: made, but every build warns and plays are refused.
        OSLogCapture capture;
        auto empty = BRAudioPlayer::create(*ramp(44100, 0));
        EXPECT_TRUE(logged(capture, "BRAudioPlayer Warning:  \""));
        EXPECT_TRUE(logged(capture, "\" is an empty file"));
        empty->start();
        EXPECT_TRUE(logged(capture, "BRAudioPlayer Warning: cannot play an empty buffer"));
        EXPECT_FALSE(empty->isPlaying());
    }
    auto good = ramp(44100, 4410);
    auto player = BRAudioPlayer::create(*good);
    player->setEndTime(0.05);
    auto replacement = ramp(44100, 100);
    // The file object stays usable in memory, but its path no longer leads to a file, so the
    // reload inside replace fails.
    std::filesystem::remove(replacement->url().path());
    {
        OSLogCapture capture;
        EXPECT_THROW(player->replace(replacement), NSError);
        EXPECT_TRUE(logged(capture, "BRAudioPlayer Error: Couldn't reload replaced File: \""));
        EXPECT_FALSE(logged(capture, " Reloaded"));
        NSError error("", 0);
        EXPECT_FALSE(player->replace(replacement, &error));
    }
    // A failed replace leaves the file, the region and the buffer alone: the end of 0.05 s still
    // gives 0.05 * 44100 = 2205 frames.
    EXPECT_EQ(player->audioFile()->url().path(), good->url().path());
    EXPECT_DOUBLE_EQ(player->endTime(), 0.05);
    EXPECT_EQ(player->audioFileBuffer()->frameLength(), 2205u);

    // A read that fails leaves no buffer behind, so a play is refused rather than silent.
    auto lazy = BRAudioPlayer::create(*ramp(44100, 44100), false, true);
    // The lazy player has opened the file but read no samples yet. Cutting it to 1000 bytes now
    // makes the read fail rather than the opening.
    std::filesystem::resize_file(lazy->audioFile()->url().path(), 1000);
    OSLogCapture capture;
    lazy->start();
    EXPECT_TRUE(logged(capture, "ERROR BRaudioPlayer: Could not read data into buffer."));
    EXPECT_TRUE(logged(capture, "BRAudioPlayer Warning: cannot play an empty buffer"));
    EXPECT_FALSE(lazy->isPlaying());
    EXPECT_FALSE(lazy->audioFileBuffer());
}

// Without rate conversion the tone would last 24000 frames and sound at 1000 * 44100 / 48000 =
// 918.75 Hz, so both the length and the pitch are measured.
TEST_F(BRAudioPlayerTest, AFileAtAnotherRatePlaysAtItsOwnSpeed) {
    // 0.5 s of 1 kHz at 48 kHz in a 44.1 kHz graph.
    auto player = BRAudioPlayer::create(*file(48000, 24000, 2, [](AVAudioFrameCount i) {
        return 0.5f * float(std::sin(2 * M_PI * 1000 * i / 48000.0));
    }));
    rig(player);
    player->play();
    const auto left = render(44100);
    std::size_t last = 0, crossings = 0, first = 0, final = 0;
    for (std::size_t i = 1; i < left.size(); ++i) {
        if (std::fabs(left[i]) > 0.01f) last = i;
        // Counts upward zero crossings, one per period, and stops before the tone's end at frame
        // 22050 so that its tail adds none. A first of 0 means none found yet, which works because
        // i starts at 1.
        if (left[i - 1] < 0 && left[i] >= 0 && i < 22000) {
            if (!first) first = i;
            final = i;
            ++crossings;
        }
    }
    EXPECT_NEAR(double(last + 1), 22050, 3);
    // n crossings enclose n - 1 periods, so the frequency is the number of periods over the time
    // between the first and the last crossing.
    EXPECT_NEAR((crossings - 1) * 44100.0 / double(final - first), 1000, 1);
    player->detach();
}
