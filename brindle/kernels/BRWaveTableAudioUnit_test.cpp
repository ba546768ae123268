/*
 * Plays tables whose samples equal their own frame numbers, so that the output shows exactly where
 * the play head was. The player helper sets up, loads and allocates a unit, renders it in cycles
 * and counts its callbacks. On top of it the tests check passes, loops, temporary points,
 * position, MIDI notes, loading limits and allocation-free rendering.
 */
#include "brindle/kernels/BRWaveTableAudioUnit.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BRUnitTestHost.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// A unit whose left table holds k at frame k and whose right table holds −k, so every output
// sample tells where the play head read.
struct Player {
    std::shared_ptr<BRWaveTableAudioUnit> unit =
        std::make_shared<BRWaveTableAudioUnit>(BRComponentDescription::instrument("smpl"));
    // Two channels of 512 floats, four bytes each, which is the longest cycle `render` uses.
    AudioBufferListPtr out = AudioBufferListCreate(2, 512 * 4);
    AudioTimeStamp ts{};
    int completions = 0, loops = 0, loads = 0;
    std::vector<float> left, right;

    explicit Player(std::uint32_t frames = 1200, float sampleRate = 44100) {
        // The tables must exist before the load below, which copies into existing tables and makes
        // none. The size counts both channels, hence twice the frames.
        unit->setupAudioFileTable(frames * 2);
        // Set before loading, so `loads` is already 1 when the constructor ends.
        unit->setLoadCompletionHandler([this] { ++loads; });
        unit->setCompletionHandler([this] { ++completions; });
        unit->setLoopCallback([this] { ++loops; });
        // Planar layout: all left frames first, then all right ones.
        std::vector<float> planar(frames * 2);
        for (std::uint32_t k = 0; k < frames; ++k) {
            planar[k] = static_cast<float>(k);
            planar[frames + k] = -static_cast<float>(k);
        }
        unit->loadAudioData(planar.data(), frames * 2, sampleRate, 2);
        // The end lies before the 1200 loaded frames run out, so ordinary passes never reach the
        // tables' last point.
        unit->setEndPoint(1000);
        unit->setLoopEndPoint(1000);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        // From here on the unit has render resources, so later setter and tree changes take the
        // paths meant for a rendering unit.
        EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    }

    // The next n frames of both channels, rendered in cycles of up to 512.
    void render(std::size_t n) {
        BRRenderStereo(*unit, ts, out.get(), n, left, right);
    }

    void midi(std::uint8_t status, std::uint8_t note, std::uint8_t velocity) {
        // Sent with an immediate timestamp, so the event takes effect in the next render call and
        // not before.
        const std::uint8_t bytes[] = {status, note, velocity};
        unit->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate, 0, 3, bytes);
    }
};

// out[i] = first + slope·i for i < length, then (unless told otherwise) silence.
void expectRun(const Player& p, float first, float slope, std::size_t length, bool silenceAfter = true) {
    for (std::size_t i = 0; i < length; ++i) {
        ASSERT_FLOAT_EQ(p.left[i], first + slope * static_cast<float>(i)) << "frame " << i;
        ASSERT_FLOAT_EQ(p.right[i], -p.left[i]) << "frame " << i;
    }
    // With a length of 0 this checks that the whole output is silent.
    for (std::size_t i = length; silenceAfter && i < p.left.size(); ++i) ASSERT_EQ(p.left[i], 0.0f) << "frame " << i;
}

}  // namespace

TEST(BRWaveTableAudioUnit, TreeLimitsRateAndVolumeWhileTheSettersStoreWhatTheyAreGiven) {
    BRWaveTableAudioUnit unit(BRComponentDescription::instrument("smpl"));
    const auto params = unit.parameterTree()->allParameters();
    const char* ids[] = {"startPoint", "endPoint", "loopStartPoint", "loopEndPoint", "rate", "volume"};
    ASSERT_EQ(params.size(), 6u);
    for (std::size_t a = 0; a < 6; ++a) {
        EXPECT_EQ(params[a]->address(), a);
        EXPECT_EQ(params[a]->identifier(), ids[a]);
        EXPECT_EQ(params[a]->flags(), 0u);
    }
    EXPECT_EQ(params[4]->displayName(), "rate. A value of 1 is normal, 2 is double speed, 0.5 is halfspeed, etc.");
    EXPECT_EQ(params[4]->minValue(), -10);
    EXPECT_EQ(params[5]->maxValue(), 10);
    EXPECT_EQ(params[4]->value(), 1);
    EXPECT_EQ(params[5]->value(), 1);
    EXPECT_EQ(params[5]->stringFromValue(nullptr), "1.000");

    // The tree limits to its own range: 20 becomes 10 and −3 becomes 0.
    params[4]->setValue(20);
    params[5]->setValue(-3);
    EXPECT_EQ(params[4]->value(), 10);
    EXPECT_EQ(params[5]->value(), 0);
    unit.setVolume(12);
    EXPECT_EQ(unit.volume(), 10);
    // The setter's 20 is kept, unlike the same value sent through the tree above.
    unit.setRate(20);
    EXPECT_EQ(unit.rate(), 20);

    EXPECT_FALSE(unit.isSetUp());
    unit.setupAudioFileTable(2000);
    // Ignored, as tables of 1000 frames already exist; the size stays 2000 / 2 = 1000.
    unit.setupAudioFileTable(8000);
    EXPECT_EQ(unit.size(), 1000);
    ASSERT_TRUE(unit.allocateRenderResourcesAndReturnError(nullptr));
    EXPECT_TRUE(unit.isSetUp());
}

TEST(BRWaveTableAudioUnit, PlaysTheSpanAtTheRateOnceAndStops) {
    struct Case {
        double rate;
        float sourceRate;
        float first, slope;
        std::size_t length;
    };
    // The step per frame is rate × source rate / output rate, here with 44100 as output rate.
    // 22050 at rate 1 steps by 0.5, so 1000 points last 2000 frames; 88200 at rate 0.5 steps by 1.
    // A negative rate starts from the end point.
    for (const Case c : {Case{1, 44100, 0, 1, 1000}, Case{2, 44100, 0, 2, 500}, Case{-1, 44100, 1000, -1, 1000},
                         Case{1, 22050, 0, 0.5f, 2000}, Case{0.5, 88200, 0, 1, 1000}}) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " at " << c.sourceRate);
        Player p(1200, c.sourceRate);
        p.unit->setRate(c.rate);
        p.unit->start();
        EXPECT_TRUE(p.unit->isPlaying());
        // The extra 300 frames show that silence follows and that completion is reported just
        // once.
        p.render(c.length + 300);
        expectRun(p, c.first, c.slope, c.length);
        EXPECT_EQ(p.completions, 1);
        EXPECT_FALSE(p.unit->isPlaying());
    }
}

TEST(BRWaveTableAudioUnit, LoopsAfterTheFirstPassAndCallsBackAtEveryWrap) {
    Player p;
    p.unit->setLoop(true);
    p.unit->setLoopStartPoint(200);
    p.unit->setLoopEndPoint(800);
    p.unit->start();
    p.render(3000);
    expectRun(p, 0, 1, 1000, false);  // up to the end point…
    EXPECT_EQ(p.left[1000], 200);  // …then into the loop, with a wrap in the same frame
    EXPECT_EQ(p.left[1599], 799);
    EXPECT_EQ(p.left[1600], 200);
    // The last wrap is at frame 2800, and 199 frames later the head is at 200 + 199 = 399.
    EXPECT_EQ(p.left[2999], 399);
    EXPECT_EQ(p.loops, 4);  // frames 1000, 1600, 2200, 2800
    EXPECT_EQ(p.completions, 0);

    // A loop end before the loop start plays the region downwards.
    Player down;
    down.unit->setLoop(true);
    down.unit->setLoopStartPoint(800);
    down.unit->setLoopEndPoint(200);
    down.unit->start();
    down.render(2200);
    EXPECT_EQ(down.left[1000], 800);
    // The head steps one point past the loop end before wrapping, so a round takes 602 frames.
    // After the wrap at 1602 the next would come at 2204, beyond the 2200 rendered; entering the
    // loop at frame 1000 is not counted.
    EXPECT_EQ(down.left[1601], 199);
    EXPECT_EQ(down.left[1602], 800);
    EXPECT_EQ(down.loops, 1);
}

TEST(BRWaveTableAudioUnit, TemporaryPointsHoldForOnePass) {
    Player p;
    p.unit->setTempStartPoint(100);
    p.unit->setTempEndPoint(300);
    p.unit->start();
    p.render(400);
    // From 100 to 300 at rate 1 gives 200 frames, then silence.
    expectRun(p, 100, 1, 200);
    EXPECT_EQ(p.completions, 1);
    p.unit->start();  // the marks went with the pass
    p.render(1100);
    expectRun(p, 0, 1, 1000);

    p.unit->setTempStartPoint(500);
    p.unit->start();
    p.render(10);
    EXPECT_EQ(p.left[0], 500);
    // Stopping clears a temporary mark too, so the next start is back at the permanent start
    // point.
    p.unit->stop();
    p.unit->start();
    p.render(10);
    EXPECT_EQ(p.left[0], 0);
}

TEST(BRWaveTableAudioUnit, PositionIsTheFractionOfTheSpanInEitherDirection) {
    for (double rate : {1.0, -1.0}) {
        Player p;
        p.unit->setRate(rate);
        EXPECT_EQ(p.unit->position(), 0.0);
        p.unit->start();
        p.render(500);
        // Backwards, the head has gone from 1000 to 500, which is also half of the span: position
        // counts from the end where the pass began.
        EXPECT_DOUBLE_EQ(p.unit->position(), 0.5) << rate;
    }
    Player still;
    still.unit->setRate(0);
    still.unit->start();
    still.render(10);
    EXPECT_EQ(still.unit->position(), 0.0);  // an empty span
}

TEST(BRWaveTableAudioUnit, NoteOnRestartsAtItsVelocityAndNoteOffStops) {
    Player p;
    p.unit->setStartPoint(100);
    // The low four bits of the status are the MIDI channel and are ignored, so 0x93 acts as 0x90.
    // Velocity 127 gives a gain of 1.
    p.midi(0x93, 60, 127);
    p.render(10);
    expectRun(p, 100, 1, 10);
    // The note number changes neither pitch nor start; the pass simply begins again at point 100,
    // now with a gain of 64/127, about 0.504.
    p.midi(0x90, 10, 64);
    p.render(10);
    EXPECT_NEAR(p.left[0], 100 * 64 / 127.0, 1e-4);
    EXPECT_FLOAT_EQ(p.unit->kernel().volume(), 64 / 127.0f);
    // Note-off ends the pass before the next rendered frame, so the whole cycle is silent.
    p.midi(0x80, 10, 0);
    p.render(10);
    expectRun(p, 0, 0, 0);
    EXPECT_FALSE(p.unit->isPlaying());

    p.unit->start();
    p.midi(0x90, 10, 0);  // velocity 0 is a note-off
    p.render(10);
    expectRun(p, 0, 0, 0);
    EXPECT_FALSE(p.unit->isPlaying());
}

TEST(BRWaveTableAudioUnit, LoadsMonoAndStereoAndNeverReadsOrWritesPastTheTables) {
    // Tables of four frames, smaller than what is loaded next.
    Player p(4);
    const float mono[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    p.unit->loadAudioData(mono, 10, 44100, 1);  // ten frames into four: cut to the tables
    p.unit->setStartPoint(0);
    p.unit->setEndPoint(9);  // past the tables: the last point holds
    p.unit->start();
    p.render(12);
    // The pass lasts nine frames because the end point is 9: four read from the table, five hold
    // the last value 4, then silence.
    const float expected[] = {1, 2, 3, 4, 4, 4, 4, 4, 4, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(p.left[i], expected[i]) << i;
        EXPECT_EQ(p.right[i], expected[i]) << i;  // mono fills both tables
    }
    const float stereo[] = {1, 2, 3, 10, 20, 30};
    // Six values in two channels are three frames: 1, 2, 3 on the left and 10, 20, 30 on the
    // right.
    p.unit->loadAudioData(stereo, 6, 44100, 2);
    p.unit->setEndPoint(3);
    p.unit->start();
    p.render(4);
    EXPECT_EQ(p.left[2], 3);
    EXPECT_EQ(p.right[2], 30);
    // One load in the constructor and two here.
    EXPECT_EQ(p.loads, 3);
    // Neither zero nor three channels is accepted, and a refused load does not call the handler.
    for (std::uint32_t channels : {0u, 3u}) p.unit->loadAudioData(mono, 9, 44100, channels);
    EXPECT_EQ(p.loads, 3);  // refused

    Player empty(0);  // tables without points play silence and end
    empty.unit->start();
    // The end point is still 1000, so the pass runs its 1000 silent frames and completes within
    // 1100.
    empty.render(1100);
    expectRun(empty, 0, 0, 0);
    EXPECT_EQ(empty.completions, 1);
}

TEST(BRWaveTableAudioUnit, RateThroughTheTreeRampsAfterSetUpAndRenderDoesNotAllocate) {
    Player p;
    p.unit->setLoop(true);
    p.unit->setLoopStartPoint(200);
    p.unit->setLoopEndPoint(800);
    p.unit->start();
    p.render(4096);  // the collected samples' capacity is made here
    p.unit->parameterTree()->parameterWithAddress(4)->setValue(-25);  // limited to −10
    // Makes the counted render below go through a restart of the pass as well as the rate change.
    p.midi(0x90, 60, 100);
    {
        // Scheduling is done before the counter exists, so just the rendering itself is measured.
        AllocationCounter counter;
        p.render(4096);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(p.unit->kernel().rate(), -10);
    EXPECT_GT(p.loops, 0);
}
