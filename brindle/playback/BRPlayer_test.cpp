/*
 * Drives the audio-file player with small generated files and checks the rendered samples, the
 * node wiring, the fader's automation points, the log and the completion calls. Many of the files
 * hold a value derived from the frame index, or a constant 1, so one output sample tells which
 * file frame was heard or what gain the fader applied. A test that listens rigs the player first,
 * which makes the engine render offline, then plays and pulls frames with render. Completions and
 * delayed stops run on the main queue, so a test has to pump that queue before it can expect them.
 */
#include "brindle/playback/BRPlayer.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

#include "brindle/playback/testing/BRPlayerTesting.hpp"
#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
class BRPlayerTest : public BRPlayerTestBase {
protected:
    // The callback gives the sample for a frame index and a channel. The data goes through a real
    // file on disk, so opening, streaming and buffering are exercised as they are in use.
    std::shared_ptr<AVAudioFile> file(double rate, AVAudioFrameCount frames, std::int64_t channels,
                                      const std::function<float(AVAudioFrameCount, int)>& value) {
        return AVAudioFile::forReading(URL::fileURLWithPath(writeFile(rate, frames, channels, value)));
    }
    // Frame i holds i / 1000 on the left and -i / 1000 on the right.
    std::shared_ptr<AVAudioFile> file(double rate, AVAudioFrameCount frames) {
        return file(rate, frames, 2, [](AVAudioFrameCount i, int c) { return (c ? -1.0f : 1.0f) * i / 1000; });
    }
    // With every sample at 1 the rendered output equals the fader's gain.
    std::shared_ptr<AVAudioFile> constant(AVAudioFrameCount frames) {
        return file(44100, frames, 2, [](AVAudioFrameCount, int) { return 1.0f; });
    }
    // This overload hides the base's rig, so the base has to be named for the call to find it. It
    // takes the node that ends the player's chain, which is the fader's unit.
    void rig(const std::shared_ptr<BRPlayer>& player) { BRPlayerTestBase::rig(player->avAudioUnitOrNode()); }
};
}  // namespace

TEST_F(BRPlayerTest, PlaysTheFileFromItsStartUntilStopped) {
    // A stereo file at 44100 already has the framework's format, so the player needs no mixer.
    auto player = BRPlayer::create(file(44100, 300), false);
    EXPECT_FALSE(player->mixerNode());
    EXPECT_EQ(player->avAudioNode(), player->faderNode()->avAudioUnit());
    rig(player);
    EXPECT_FLOAT_EQ(render(512)[10], 0.0f);  // not started: silent

    for (int round = 0; round < 2; ++round) {  // a second start plays from the start again
        player->start();
        EXPECT_TRUE(player->isPlaying());
        auto left = render(512);
        EXPECT_FLOAT_EQ(left[0], 0.0f);
        EXPECT_FLOAT_EQ(left[299], 0.299f);
        EXPECT_FLOAT_EQ(out_->floatChannelData()[1][299], -0.299f);
        // The file's last frame is 299, so the output falls silent one frame later within the same
        // render.
        EXPECT_FLOAT_EQ(left[300], 0.0f);
    }
    player->start();
    // Stopped before anything is rendered: frame 100 would read 0.1 if the scheduled segment were
    // still alive.
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(render(512)[100], 0.0f);
    EXPECT_DOUBLE_EQ(player->duration(), 300.0 / 44100);
    // Detaching gives up the file and the fader; the player node itself stays with the object but
    // belongs to no engine any more.
    player->detach();
    EXPECT_FALSE(player->audioFile());
    EXPECT_FALSE(player->faderNode());
    EXPECT_FALSE(player->playerNode()->engine());
}

TEST_F(BRPlayerTest, AnotherFormatPutsAMixerInLineAndAFailedReopenKeepsTheFile) {
    auto given = file(48000, 4);
    // The object in hand is already open, so only the attempt to open its URL again is affected
    // and the player has to fall back to the given object.
    std::filesystem::remove(paths_.back());  // reopening fails
    // The capture must exist before the player is created, since the messages are logged during
    // construction.
    OSLogCapture capture;
    auto player = BRPlayer::create(given, true);
    EXPECT_EQ(player->audioFile(), given);
    ASSERT_TRUE(player->mixerNode());
    auto engine = BRManager::engine();
    // The wiring is followed backwards from the inputs: the mixer is fed by the player node and
    // the fader by the mixer.
    auto into = engine->inputConnectionPoint(player->mixerNode(), 0);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->node(), player->playerNode());
    auto intoFader = engine->inputConnectionPoint(player->faderNode()->avAudioUnit(), 0);
    ASSERT_TRUE(intoFader);
    EXPECT_EQ(intoFader->node(), player->mixerNode());
    // The player node puts out the file's own format, so the conversion to the framework's format
    // takes place in the mixer.
    EXPECT_TRUE(sameFormat(player->playerNode()->outputFormat(0), given->processingFormat()));
    auto messages = capture.messages();
    // Asserted rather than expected, because the next checks index the first two messages.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_NE(messages[0].find("⚠️ Warning: This file is a different format than BRSettings. A mixer is being placed "
                               "in line."),
              std::string::npos);
    EXPECT_NE(messages[1].find("processingFormat: "), std::string::npos);
    EXPECT_NE(messages[1].find(" BRSettings.audioFormat: "), std::string::npos);
    player->detach();
}

TEST_F(BRPlayerTest, OpeningAndLoadingKeepTheFileOnFailure) {
    {
        OSLogCapture capture;
        // A path with no file gives null and logs nothing, unlike the existing but unreadable file
        // below, which gives null and an error naming the path.
        EXPECT_FALSE(BRPlayer::create(URL::fileURLWithPath(newPath())));
        EXPECT_TRUE(capture.messages().empty());
    }
    const std::string garbage = newPath();
    std::ofstream(garbage) << "this is not audio at all, only bytes";
    {
        OSLogCapture capture;
        EXPECT_FALSE(BRPlayer::create(URL::fileURLWithPath(garbage)));
        EXPECT_TRUE(logged(capture, "ERROR loading " + garbage));
    }
    auto first = file(44100, 441);
    auto player = BRPlayer::create(first, false);
    try {
        player->load(file(48000, 480));
        // Reached only if the load does not throw.
        ADD_FAILURE() << "a file of another format loaded";
    } catch (const NSError& error) {
        EXPECT_EQ(error.domain(), "Processing format doesn't match");
        EXPECT_EQ(error.code(), 0);
    }
    EXPECT_THROW(player->load(URL::fileURLWithPath(garbage)), NSError);
    // The same object is still loaded after both failed loads, one refused for its format and one
    // that could not be opened.
    EXPECT_EQ(player->audioFile(), first);
    NSError error("", 0);
    // The overload with an error pointer reports the failure through its result instead of
    // throwing.
    EXPECT_FALSE(player->load(URL::fileURLWithPath(garbage), &error));

    player->setGain(0.5);
    // 882 frames at 44100 last 0.02 s. A successful load moves the end time and the loop's end to
    // the new duration, so no bound of the old 0.01 s file remains.
    player->load(file(44100, 882));
    EXPECT_DOUBLE_EQ(player->duration(), 0.02);
    EXPECT_DOUBLE_EQ(player->loop().end(), 0.02);
    EXPECT_DOUBLE_EQ(player->startTime(), 0);
    EXPECT_DOUBLE_EQ(player->endTime(), 0.02);
    // The user's gain survives the re-wiring.
    EXPECT_TRUE(player->faderNode()->isStarted());
    EXPECT_DOUBLE_EQ(player->faderNode()->gain(), 0.5);
    // A start behind the end is not kept: the region becomes 0 to 0.01, with the end as given.
    player->preroll(0.015, 0.01);
    EXPECT_DOUBLE_EQ(player->startTime(), 0);
    EXPECT_DOUBLE_EQ(player->endTime(), 0.01);
    player->detach();
}

TEST_F(BRPlayerTest, BufferReadsTheMirroredRegionWhenReversed) {
    // 10 s at 1 kHz, sample = frame index.
    auto player = BRPlayer::create(file(1000, 10000, 1, [](AVAudioFrameCount i, int) { return float(i); }), false);
    // Reversal mirrors the region in the 10 s file: seconds 1 to 3 of the reversed sound are file
    // seconds 10 - 3 = 7 to 10 - 1 = 9, that is frames 7000 to 8999.
    player->preroll(1, 3);
    {
        OSLogCapture capture;
        // Switching to reversed fills the buffer by itself, so the unforced update that follows
        // finds nothing to change and only logs.
        player->setIsReversed(true);
        ASSERT_TRUE(player->buffer());
        player->updateBuffer();
        EXPECT_TRUE(logged(capture, "No buffer update needed"));
    }
    const auto& b = *player->buffer();
    ASSERT_EQ(b.frameLength(), 2000u);
    EXPECT_EQ(b.floatChannelData()[0][0], 8999.0f);  // file second 9 backwards to second 7
    EXPECT_EQ(b.floatChannelData()[0][1999], 7000.0f);
    // The starting frame is the lower bound of the region read from the file, not the frame heard
    // first, which is 8999.
    EXPECT_EQ(player->startingFrame(), 7000);

    auto old = player->buffer();
    player->setStartTime(5);
    player->setEndTime(4);
    OSLogCapture capture;
    // With the start at 5 s and the end at 4 s even a forced update is refused, and the buffer
    // filled earlier stays in place as the same object.
    player->updateBuffer(true);
    EXPECT_TRUE(logged(capture, "Error, endFrame must be after startFrame. Unable to fill buffer."));
    EXPECT_EQ(player->buffer(), old);

    auto plain = BRPlayer::create(file(1000, 100, 1, [](AVAudioFrameCount i, int) { return float(i); }), false);
    EXPECT_FALSE(plain->buffer());
    plain->setIsNormalized(true);  // makes it buffered
    ASSERT_TRUE(plain->buffer());
    // The peak of this file is its last sample, 99, which normalising scales to 1.
    EXPECT_FLOAT_EQ(plain->buffer()->floatChannelData()[0][99], 1.0f);
}

TEST_F(BRPlayerTest, PlayAtASampleTimeStartsOnThatFrameAndFromToPlaysTheRegion) {
    auto player = BRPlayer::create(file(44100, 1000), false);
    rig(player);
    // File frame 0 falls on output frame 700 but holds 0, so the onset can only be seen from frame
    // 701. The last file frame, 999, lands on 700 + 999 = 1699.
    player->play(AVAudioTime::withSampleTime(700, 44100));
    auto left = render(2048);
    EXPECT_EQ(left[699], 0.0f);
    EXPECT_FLOAT_EQ(left[701], 0.001f);  // frame 1 of the file, one frame after the onset
    EXPECT_FLOAT_EQ(left[1699], 0.999f);
    player->stop();

    // An end of 0 stands for the file's end. From frame 500 of 1000 there are 500 frames left,
    // output 0 to 499.
    player->play(500.0 / 44100, 0);  // to the end
    left = render(1024);
    EXPECT_FLOAT_EQ(left[0], 0.5f);
    EXPECT_FLOAT_EQ(left[499], 0.999f);
    EXPECT_EQ(left[500], 0.0f);

    OSLogCapture capture;
    // Sets the region back to the file's start, so that output frame 3 is file frame 3 again.
    player->setStartTime(0);
    // A host time one second ago cannot be met; the player logs this and starts with the next
    // rendered frame instead of skipping the missed part.
    player->play(AVAudioTime::withHostTime(AVAudioTime::hostTimeForSeconds(DispatchClock::now() - 1)));
    EXPECT_TRUE(logged(capture, "Scheduled time is in the past so playing now..."));
    EXPECT_FLOAT_EQ(render(512)[3], 0.003f);
    player->detach();
}

// A time in the graph's frames starts a file at another rate on that frame, streamed or
// buffered, and its fade lines up with the sound.
TEST_F(BRPlayerTest, PlayAtASampleTimeStartsAFileAtAnotherRateOnThatGraphFrame) {
    for (const bool buffered : {false, true})
        for (const std::int64_t at : {1234, 5000}) {
            SCOPED_TRACE(testing::Message() << (buffered ? "buffered, " : "streamed, ") << at);
            auto player = BRPlayer::create(file(48000, 48000, 2, [](AVAudioFrameCount, int) { return 1.0f; }), false);
            if (buffered) player->setBuffering(BRPlayer::BufferingType::always);
            rig(player);
            // The time counts graph frames at 44100, not file frames. Converted to the file's
            // rate, 1234 would become about 1343, far outside the tolerance of one frame.
            player->play(AVAudioTime::withSampleTime(at, 44100));
            const auto left = render(8192);
            // The file is a step from 0 to 1, so the first sample of at least half height marks
            // the onset even when the rate converter smooths the edge.
            std::size_t onset = 0;
            while (onset < left.size() && std::fabs(left[onset]) < 0.5f) ++onset;
            EXPECT_NEAR(double(onset), double(at), 1);  // the rate converter places the step within a frame
            player->detach();
            engine_->stop();
        }
}

// The fader counts the graph's frames: the fades of a file at another rate last their seconds.
TEST_F(BRPlayerTest, FadesOfAFileAtAnotherRateLastTheirSecondsOnTheGraph) {
    auto player = BRPlayer::create(file(48000, 48000, 2, [](AVAudioFrameCount, int) { return 1.0f; }), false);
    rig(player);
    player->fade().setInTime(0.1);
    player->fade().setOutTime(0.1);
    player->play(AVAudioTime::withSampleTime(1234, 44100));
    // The sound takes 48000 / 48000 = 1 s, or 44100 graph frames, from frame 1234, so it ends at
    // 45334, inside the 48196 rendered.
    const auto left = render(44100 + 4096);
    // These are the first frame that is not silent, then the first and the last frame at
    // practically full gain.
    std::size_t onset = 0, top = 0, last = 0;
    while (onset < left.size() && left[onset] == 0.0f) ++onset;
    for (std::size_t i = onset; i < left.size(); ++i)
        if (left[i] >= 0.999f) {
            if (!top) top = i;
            last = i;
        }
    // The extra frame is there because the ramp begins at gain 0 and is first audible one frame
    // after its point.
    EXPECT_NEAR(double(onset), 1234 + 513, 1);  // the fade's first point is laid 512 frames in
    // Counted in the file's rate the fade would take 4800 frames, well outside the tolerance of 8.
    EXPECT_NEAR(double(top - onset), 4410, 8);  // the fade-in, 0.1 s
    EXPECT_NEAR(double(last - onset), 44100 - 4410, 8);  // the fade-out, 0.1 s before the sound ends
    player->detach();
}

TEST_F(BRPlayerTest, CompletionRunsOnceOnTheMainQueueAfterPlayingEnds) {
    auto player = BRPlayer::create(file(44100, 600), false);
    rig(player);
    int completions = 0;
    // Starts as true, so that only the handler can turn it false: the player must already count as
    // stopped when the handler runs.
    bool playingSeen = true;
    player->completionHandler = [&] {
        ++completions;
        playingSeen = player->isPlaying();
        EXPECT_TRUE(RunLoop::main().isMainThread());
    };
    player->play();
    // 1024 frames run past the file's 600, which lets the segment finish.
    render(1024);
    EXPECT_TRUE(pumpUntil([&] { return completions > 0; }));
    // Gives a second, unwanted completion the chance to arrive before the count is checked.
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(playingSeen);

    player->play();
    render(100);
    // Stops after 100 of 600 frames, with the segment still unfinished; the completion it may set
    // off must not be taken for the end of the sound.
    player->stop();  // runs no handler
    settle();
    EXPECT_EQ(completions, 1);
    // The handler holds references to this test's locals, so it is cleared before they go out of
    // scope.
    player->completionHandler = nullptr;
    player->detach();
}

TEST_F(BRPlayerTest, LoopsRestartPerPassOrLoopTheBufferSilently) {
    for (bool always : {false, true}) {
        SCOPED_TRACE(always ? "buffer" : "segment");
        auto player = BRPlayer::create(file(44100, 300), false);
        rig(player);
        // Chosen before playing, because it decides whether play schedules a segment or a looping
        // buffer.
        if (always) player->setBuffering(BRPlayer::BufferingType::always);
        player->setIsLooping(true);
        int loops = 0, ends = 0;
        player->loopCompletionHandler = [&] { ++loops; };
        player->completionHandler = [&] { ++ends; };
        player->play();
        for (int pass = 0; pass < 3; ++pass) {
            render(512);
            // A looping segment is started again from the main queue, so the queue has to run
            // before the next render. A looping buffer needs no such step.
            if (!always) EXPECT_TRUE(pumpUntil([&] { return loops > pass; }));
        }
        settle();
        if (always) {
            // The repeating buffer never completes, so the loop handler has no occasion to run.
            // After 3 renders of 512, frame 1536 + 301 = 1837 is 37 frames past six passes of 300.
            EXPECT_EQ(loops, 0);
            // The node repeats the buffer by itself: output frame 1536 + 301 is file frame 37.
            EXPECT_FLOAT_EQ(render(512)[301], 0.037f);
        } else {
            EXPECT_GE(loops, 3);
        }
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(ends, 0);
        player->loopCompletionHandler = nullptr;
        player->completionHandler = nullptr;
        player->detach();
        BRGraphTest::resetAll();
    }
}

TEST_F(BRPlayerTest, PauseAndResumeContinueFromThePausePosition) {
    auto player = BRPlayer::create(file(44100, 4410), false);
    rig(player);
    player->play();
    render(1024);
    player->pause();
    EXPECT_TRUE(player->isPaused());
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->pauseTime());
    // Positions are read at the last render time: the start of the last cycle.
    EXPECT_NEAR(*player->pauseTime(), 512.0 / 44100, 1e-9);
    player->resume();
    EXPECT_FALSE(player->isPaused());
    // Resuming starts from the recorded pause position, file frame 512, so frames 512 to 1023,
    // already rendered before the pause, are heard again.
    EXPECT_FLOAT_EQ(render(512)[0], 0.512f);

    player->stop();
    // The file lasts 4410 / 44100 = 0.1 s. A pause time beyond that makes resume start from the
    // beginning, which is why output frame 5 is file frame 5.
    player->setPauseTime(1.0);  // past the end
    player->resume();
    EXPECT_FLOAT_EQ(render(512)[5], 0.005f);
    player->detach();
}

TEST_F(BRPlayerTest, FadeOutAndStopRampsThenStopsOnTheTimer) {
    // Timers follow this clock, so the two seconds of the fade pass without waiting.
    TestClock clock(100);
    auto player = BRPlayer::create(constant(44100), false);
    // The player is not rigged yet, so the engine is not rendering offline and the stop can be
    // left to a timer.
    player->play();
    // With no time to fade in, the player stops within the call.
    player->fadeOutAndStop(0);
    EXPECT_FALSE(player->isPlaying());

    player->play();
    OSLogCapture capture;
    player->fadeOutAndStop(2);
    EXPECT_TRUE(logged(capture, "starting stopEnvelopeTime fade of 2.0"));
    EXPECT_TRUE(player->faderNode()->isStarted());
    auto points = player->faderNode()->parameterAutomation()->points();
    const auto left = player->faderNode()->leftGainParameter()->address();
    bool ramp = false;
    for (const auto& p : points)
        if (p.address == left && p.value == 0 && p.rampDuration == 88200) ramp = true;
    EXPECT_TRUE(ramp);
    // The timer is due at 2 s. After 1.9 s the player must still play, and after 2.1 s it must
    // have stopped; each time the main queue has to run for a due timer to act.
    clock.advance(1.9);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(player->isPlaying());
    clock.advance(0.2);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(player->isPlaying());

    rig(player);  // offline: at once
    player->play();
    player->fadeOutAndStop(2);
    EXPECT_FALSE(player->isPlaying());
    player->detach();
}

TEST_F(BRPlayerTest, FadePointsLandOnTheFaderAutomation) {
    struct Case {
        const char* name;
        double offsetTime, inTime, outTime, start, end;
        // Left-gain points as (value, sample time, ramp frames, offset frames).
        std::vector<std::tuple<float, std::int64_t, std::uint32_t>> points;
    };
    const std::int64_t now = AUEventSampleTimeImmediate;
    // Fade-ins are laid 512 frames after the start. The 1 s fade-out of a 10 s region begins at 10
    // - 1 = 9 s, hence 512 + 9 * 44100. A 4 s fade-out in a 3 s region would begin at -1 s, hence
    // 512 - 44100, with its full ramp of 4 * 44100 = 176400 frames. An offset of 3 s lies past a 2
    // s fade-in, so the gain is simply set to 1 at once.
    const std::vector<Case> cases{
        {"fade-in from 0", 0, 2, 0, 0, 10, {{0, 0, 0}, {1, 512, 88200}}},
        {"offset past the fade-in", 3, 2, 0, 0, 10, {{1, now, 0}}},
        {"fade-out", 0, 0, 1, 0, 10, {{1, now, 0}, {0, 512 + 9 * 44100, 44100}}},
        {"negative lead, no offset", 0, 0, 4, 0, 3, {{1, now, 0}, {0, 512 - 44100, 176400}}},
        {"negative lead into the ramp", 0.5, 0, 4, 0, 3, {{1, now, 0}, {0, 0, 176400}}},
    };
    auto player = BRPlayer::create(constant(44100 * 10), false);
    const auto left = player->faderNode()->leftGainParameter()->address();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->setOffsetTime(c.offsetTime);
        player->fade().setInTime(c.inTime);
        player->fade().setOutTime(c.outTime);
        player->preroll(c.start, c.end);
        // Called directly, without playing, so the points depend only on the times set above and
        // on the 512 frames passed here.
        player->scheduleFader(AVAudioTime::withSampleTime(0, 44100), 512);
        std::vector<std::tuple<float, std::int64_t, std::uint32_t>> got;
        for (const auto& p : player->faderNode()->parameterAutomation()->points())
            if (p.address == left) got.emplace_back(p.value, p.sampleTime, p.rampDuration);
        // The whole list is compared, so a point left over from the case before would fail the
        // check too.
        EXPECT_EQ(got, c.points);
    }
    // The offset into the ramp sits on the curve points of the last case.
    const auto offset = player->faderNode()->offsetParameter()->address();
    // The 4 s fade-out is 1 s longer than the 3 s region, so the ramp is entered 44100 frames in.
    bool into = false;
    for (const auto& p : player->faderNode()->parameterAutomation()->points())
        if (p.address == offset && p.value == 44100) into = true;
    EXPECT_TRUE(into);

    OSLogCapture capture;  // a frame count that does not fit is refused, not cast
    player->fadeOut(std::nan(""));
    player->fadeOut(-1);
    EXPECT_TRUE(logged(capture, "Refused frame count for fadeOut"));
    // The refused calls leave the automation empty: the points of the last case are gone and no
    // new ones were added.
    EXPECT_EQ(player->faderNode()->parameterAutomation()->numberOfPoints(), 0);
    player->detach();
}

TEST_F(BRPlayerTest, FadesAreHeardOverTheirWholeLength) {
    // A constant file: the rendered left channel is the fader's gain.
    auto player = BRPlayer::create(constant(44100), false);
    rig(player);
    player->fade().setInTime(0.1);
    player->fade().setOutTime(0.1);
    player->play();
    const auto left = render(44100 + 1024);
    const auto& f = player->fade();
    // The curve of a point: gain at t of a ramp from s to g.
    auto curve = [](double s, double g, double t, double taper, double skew) {
        // Skew blends two curves, t to the power of taper and its mirrored counterpart; both run
        // from s at t = 0 to g at t = 1. From 0 to 1 with a taper of 3, the middle is 0.125 at
        // skew 0 and about 0.206 at skew 1.
        return (1 - skew) * (s + (g - s) * std::pow(t, taper)) + skew * (s + (g - s) * (1 - std::pow(1 - t, 1 / taper)));
    };
    // The points are laid 512 frames after the start, which is read from the host clock: a
    // frame or two may pass between the two readings of it.
    std::size_t onset = 0;
    while (onset < left.size() && left[onset] == 0.0f) ++onset;
    // The ramp's first frame has gain 0, so sound is first seen at 512 + 1. The bounds are
    // asserted because the whole expected curve below is placed from this value.
    ASSERT_GE(onset, 513u);
    ASSERT_LE(onset, 513u + 4);
    // With the onset at 513 the fade-in starts at 512 and the fade-out at 512 + 39690 = 40202. The
    // file itself ends at frame 44100, which the expected values below account for.
    const std::size_t in = onset - 1, ramp = 4410, out = in + 44100 - 4410;
    double expectedStep = 0, step = 0;
    for (std::size_t i = 1; i < left.size(); ++i) {
        double want = 1;
        if (i < in) want = 0;
        else if (i < in + ramp) want = curve(0, 1, double(i - in) / ramp, f.inTaper(), f.inSkew);
        else if (i >= out && i < 44100) want = curve(1, 0, double(i - out) / ramp, f.outTaper(), f.outSkew);
        else if (i >= 44100) want = 0;  // the file has ended
        ASSERT_NEAR(left[i], want, 2e-3) << "frame " << i;
        // The end of the file is left out of the step check, since the drop to silence there comes
        // from the file and not from the fader.
        if (i < 44100) {
            step = std::max(step, double(std::fabs(left[i] - left[i - 1])));
            // Computes the expected gain of the previous frame by the same rules, so that the
            // steepest step the curve itself allows is known.
            double prev = i - 1 < in ? 0 : i - 1 < in + ramp ? curve(0, 1, double(i - 1 - in) / ramp, f.inTaper(), f.inSkew) : 1;
            if (i - 1 >= out) prev = curve(1, 0, double(i - 1 - out) / ramp, f.outTaper(), f.outSkew);
            expectedStep = std::max(expectedStep, std::fabs(want - prev));
        }
    }
    EXPECT_LE(step, expectedStep + 1e-3);  // no step steeper than the curve itself
    player->detach();
}

TEST_F(BRPlayerTest, AFileAtAnotherRatePlaysAtItsOwnSpeedStreamedOrBuffered) {
    // 0.5 s of 1 kHz at 48 kHz in the 44.1 kHz graph: 22050 frames of 1 kHz, either way.
    for (auto buffering : {BRPlayer::BufferingType::dynamic, BRPlayer::BufferingType::always}) {
        SCOPED_TRACE(int(buffering));
        auto player = BRPlayer::create(
            file(48000, 24000, 2, [](AVAudioFrameCount i, int) { return 0.5f * float(std::sin(2 * M_PI * 1000 * i / 48000.0)); }),
            false);
        ASSERT_TRUE(player->mixerNode());
        player->setBuffering(buffering);
        rig(player);
        player->play();
        // Renders twice the length of the sound, so its end falls inside the output and can be
        // measured.
        const auto left = render(44100);
        std::size_t last = 0, crossings = 0, first = 0, final = 0;
        for (std::size_t i = 1; i < left.size(); ++i) {
            if (std::fabs(left[i]) > 0.01f) last = i;
            // Counts upward zero crossings, one for each period, and keeps away from both ends of
            // the sound, where the rate converter can disturb the wave.
            if (left[i - 1] < 0 && left[i] >= 0 && i > 100 && i < 22000) {
                if (!first) first = i;
                final = i;
                ++crossings;
            }
        }
        EXPECT_NEAR(double(last + 1), 22050, 3);
        // Between the first and the last of n crossings lie n - 1 periods. Playing the file's
        // frames unconverted would give 1000 * 44100 / 48000 = 918.75 Hz and 24000 frames instead
        // of 22050.
        EXPECT_NEAR((crossings - 1) * 44100.0 / double(final - first), 1000, 1);
        EXPECT_NEAR(player->duration(), 0.5, 1e-12);
        player->detach();
        BRGraphTest::resetAll();
    }
}
