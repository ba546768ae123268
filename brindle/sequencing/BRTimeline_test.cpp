/*
 * Renders a timeline by hand, one buffer at a time, and compares the callbacks of each buffer as
 * (position, frames, offset) triples. The fixture's callback writes into a fixed array, which the
 * render helper empties first and returns as a vector. Host time comes from a manual clock, so a
 * stop or jump that uses the current time gives an exact position.
 */
#include "brindle/sequencing/BRTimeline.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

struct Call {
    double position;
    UInt32 frames;
    UInt32 offset;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "(" << c.position << ", " << c.frames << ", " << c.offset << ")";
}

// A timeline at 44100 Hz rendered by hand with 512-frame stamps on the test clock (1 tick = 1 ns).
class BRTimelineTest : public ::testing::Test {
protected:
    static constexpr UInt32 N = 512;

    void SetUp() override {
        HostClock::useManualClock(hostAt(0));
        AudioStreamBasicDescription format;
        format.mSampleRate = 44100;
        ASSERT_EQ(BRTimelineInit(&tl, format, &record, this), 0);
    }
    void TearDown() override { HostClock::restore(); }

    static void record(void* ref, const AudioTimeStamp* ts, UInt32 frames, UInt32 offset, AudioBufferList* data) {
        auto* self = static_cast<BRTimelineTest*>(ref);
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(SampleAndHostTimeValid(*ts));
        // Calls past the sixteenth are dropped. The fixed array keeps recording free of
        // allocations, which the allocation count in a later test relies on.
        if (self->count < self->calls.size()) self->calls[self->count++] = {ts->mSampleTime, frames, offset};
    }
    // Host time far from 0, so positions before it stay representable.
    static std::uint64_t hostAt(double sample) {
        // One sample is about 22676 ticks, so rounding to a whole tick moves a time by a tiny
        // fraction of a sample. A negative sample works too: the cast wraps modulo 2^64 and the
        // addition wraps back to a time below the base.
        return 1000000000000ull + static_cast<std::uint64_t>(std::llround(sample / 44100 * 1e9));
    }
    static AudioTimeStamp stamp(double sample) {
        AudioTimeStamp t;
        t.mSampleTime = sample;
        t.mHostTime = hostAt(sample);
        t.mFlags = kAudioTimeStampSampleHostTimeValid;
        return t;
    }
    static AudioTimeStamp sampleOnly(double sample) {
        AudioTimeStamp t;
        t.mSampleTime = sample;
        t.mFlags = kAudioTimeStampSampleTimeValid;
        return t;
    }
    // Renders the buffer starting at `sample` and returns its callbacks.
    std::vector<Call> render(double sample, UInt32 frames = N) {
        count = 0;
        const auto t = stamp(sample);
        BRTimelineRender(&tl, &t, frames, nullptr);
        return {calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(count)};
    }
    bool logged(const std::string& text) const {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    BRTimeline tl;
    std::array<Call, 16> calls{};
    std::size_t count = 0;
    OSLogCapture capture;
};

TEST_F(BRTimelineTest, RendersBeforeAStartOnlyRecordAndAStartBeginsWithTheNextBuffer) {
    EXPECT_TRUE(render(1024).empty());
    EXPECT_EQ(tl.lastRenderFrames, N);
    EXPECT_EQ(tl.lastRenderTime.mSampleTime, 1024);
    EXPECT_TRUE(SampleAndHostTimeValid(tl.anchorTime));
    EXPECT_EQ(BRTimelineTimeAtTime(&tl, stamp(1024)), 0);  // stopped: the idle position

    ASSERT_TRUE(BRTimelineStart(&tl));
    EXPECT_TRUE(BRTimelineIsStarted(&tl));
    const AudioTimeStamp base = tl.baseTime;
    ASSERT_TRUE(BRTimelineStart(&tl));  // started already: nothing changes
    EXPECT_EQ(tl.baseTime.mSampleTime, base.mSampleTime);
    EXPECT_EQ(render(1536), (std::vector<Call>{{0, N, 0}}));
    EXPECT_EQ(render(2048), (std::vector<Call>{{512, N, 0}}));
    // The start took the frame after the last rendered buffer, 1024 + 512 = 1536, so sample 2148
    // is position 612 and a time before the start is negative.
    EXPECT_EQ(BRTimelineTimeAtTime(&tl, sampleOnly(2048 + 100)), 612);
    EXPECT_EQ(BRTimelineTimeAtTime(&tl, stamp(1536 - 10)), -10);
}

TEST_F(BRTimelineTest, AStartAtATimeWaitsForItsFrame) {
    render(0);
    BRTimelineStartAtTime(&tl, stamp(1024 + 100));
    EXPECT_TRUE(render(512).empty());  // the start lies beyond this buffer
    // The start at 1124 is 100 frames into this buffer, which leaves 412; the next buffer goes on
    // from there.
    EXPECT_EQ(render(1024), (std::vector<Call>{{0, 412, 100}}));
    EXPECT_EQ(render(1536), (std::vector<Call>{{412, N, 0}}));

    // A host-only time is placed through the anchor.
    BRTimelineStop(&tl);
    AudioTimeStamp hostOnly;
    hostOnly.mHostTime = hostAt(2048 + 200);
    hostOnly.mFlags = kAudioTimeStampHostTimeValid;
    // The stop stored an idle position of its own, so it is put back to 0 for the expected start.
    BRTimelineSetTime(&tl, 0);
    BRTimelineStartAtTime(&tl, hostOnly);
    EXPECT_EQ(render(2048), (std::vector<Call>{{0, 312, 200}}));
}

TEST_F(BRTimelineTest, LoopsSplitTheBufferAtTheLoopEnd) {
    render(0);
    BRTimelineSetLoop(&tl, 0, 1000);
    // Setting a position at a given time also sets a stopped timeline running. From 800, 200
    // frames reach the loop end at 1000 and the other 312 follow from 0.
    BRTimelineSetTimeAtTime(&tl, 800, stamp(512));
    EXPECT_EQ(render(512), (std::vector<Call>{{800, 200, 0}, {0, 312, 200}}));
    EXPECT_EQ(render(1024), (std::vector<Call>{{312, N, 0}}));
    EXPECT_EQ(render(1536), (std::vector<Call>{{824, 176, 0}, {0, 336, 176}}));
    // 300 frames after the start the unlooped position would be 1100, which folds back to 100.
    EXPECT_DOUBLE_EQ(BRTimelineTimeAtTime(&tl, stamp(512 + 300)), 100);

    // A loop shorter than a buffer is cut as often as it ends.
    BRTimelineSetLoop(&tl, 100, 200);
    BRTimelineSetTimeAtTime(&tl, 100, stamp(2048));
    EXPECT_EQ(render(2048), (std::vector<Call>{{100, 200, 0}, {100, 200, 200}, {100, 112, 400}}));

    // Duration 0 turns looping off whatever the start; the render never spins on an empty loop.
    for (double start : {0.0, 300.0}) {
        BRTimelineSetLoop(&tl, start, 0);
        EXPECT_EQ(tl.loopEnd, 0u);
        BRTimelineSetTimeAtTime(&tl, 900, stamp(2560));
        EXPECT_EQ(render(2560), (std::vector<Call>{{900, N, 0}}));
    }
    // Broken preconditions are refused with a log line and change nothing.
    BRTimelineSetLoop(&tl, 0, 1000);
    BRTimelineSetLoop(&tl, -1, 10);
    // NaN compares false with >= 0, so the same condition catches it.
    BRTimelineSetLoop(&tl, 0, std::nan(""));
    EXPECT_EQ(tl.loopEnd, 1000u);
    EXPECT_TRUE(logged("BRTimelineSetLoop: precondition failed in BRTimeline: start >= 0 && duration >= 0"));
    BRTimelineSetTimeAtTime(&tl, 5, AudioTimeStamp{});
    EXPECT_TRUE(logged("BRTimelineSetState: precondition failed in BRTimeline: "
                       "SampleTimeValid(audioTime) || HostTimeValid(audioTime)"));
}

TEST_F(BRTimelineTest, StopKeepsThePositionForTheNextStart) {
    render(0);
    BRTimelineStartAtTime(&tl, stamp(512));
    render(512);
    render(1024);
    // A stop takes its position from the clock, not from the frames rendered: 1024 have gone
    // through, yet 1234 is kept.
    HostClock::setTicks(hostAt(512 + 1234));
    BRTimelineStop(&tl);
    EXPECT_FALSE(BRTimelineIsStarted(&tl));
    EXPECT_DOUBLE_EQ(tl.idleTime, 1234);
    EXPECT_TRUE(render(1536).empty());
    BRTimelineStop(&tl);  // stopping again keeps the position
    EXPECT_DOUBLE_EQ(BRTimelineTimeAtTime(&tl, stamp(1536)), 1234);
    ASSERT_TRUE(BRTimelineStart(&tl));
    // The last buffer ended at 2048, so the kept position falls on the first frame there.
    EXPECT_EQ(render(2048), (std::vector<Call>{{1234, N, 0}}));

    HostClock::setTicks(hostAt(2048 + 10));
    BRTimelineStop(&tl);
    BRTimelineSetTime(&tl, 500);
    ASSERT_TRUE(BRTimelineStart(&tl));
    EXPECT_EQ(render(2560), (std::vector<Call>{{500, N, 0}}));

    // Set while running: the position jumps at once.
    HostClock::setTicks(hostAt(3072));
    BRTimelineSetTime(&tl, 7000);
    EXPECT_EQ(render(3072), (std::vector<Call>{{7000, N, 0}}));
}

TEST_F(BRTimelineTest, ManyCommandsBetweenRendersLeaveTheLatestState) {
    render(0);
    // Far more changes than the ring's 48 slots. Dropping the oldest loses nothing, as each
    // command carries the whole state and the last one is enough.
    for (int i = 0; i < 500; ++i) BRTimelineSetTimeAtTime(&tl, i, stamp(512));
    BRTimelineSetLoop(&tl, 0, 300);
    // Position 499 in a loop of 300: 199 to the end, then whole loops.
    EXPECT_EQ(render(512), (std::vector<Call>{{199, 101, 0}, {0, 300, 101}, {0, 111, 401}}));
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i) {
        const auto t = stamp(1024 + 512.0 * i);
        // Called directly, because the helper's returned vector would allocate and be counted.
        BRTimelineRender(&tl, &t, N, nullptr);
        // A change midway brings sending and draining a command into the count.
        if (i == 10) BRTimelineSetLoop(&tl, 0, 100);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(BRTimelineTest, TimeAtTimeAndStartWithoutRenders) {
    EXPECT_EQ(BRTimelineTimeAtTime(&tl, stamp(0)), 0);
    BRTimelineSetTime(&tl, 42);
    EXPECT_EQ(BRTimelineTimeAtTime(&tl, stamp(0)), 42);
    BRTimelineStartAtTime(&tl, stamp(1000));
    EXPECT_TRUE(BRTimelineIsStarted(&tl));
    EXPECT_EQ(BRTimelineTimeAtTime(&tl, stamp(5000)), 42);  // no anchor yet
    BRTimelineStop(&tl);

    // An engine that never renders: the start gives up and says so.
    BRTimeline idle;
    AudioStreamBasicDescription format;
    format.mSampleRate = 44100;
    BRTimelineInit(&idle, format, nullptr, nullptr);
    // The wait is measured on the real clock, as the manual one stands still. The check is a lower
    // bound, since the scheduler may stretch the wait.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(BRTimelineStart(&idle));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::duration<double>(kBRTimelineStartWait));
    EXPECT_FALSE(BRTimelineIsStarted(&idle));
    EXPECT_TRUE(logged("BRTimelineStart: no render within"));
}

}  // namespace
