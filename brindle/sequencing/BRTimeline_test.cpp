#include "brindle/sequencing/BRTimeline.hpp"

#include <gtest/gtest.h>

namespace {

AudioTimeStamp at(double sample) {
    AudioTimeStamp ts;
    ts.mSampleTime = sample;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    return ts;
}

BRTimeline make() {
    AudioStreamBasicDescription format;
    format.mSampleRate = 44100;
    return BRTimeline(format);
}

TEST(BRTimelineTest, RunsFromItsStartKeepsItsPositionWhenStoppedAndRecordsEachCycle) {
    auto timeline = make();
    AudioTimeStamp t;
    EXPECT_FALSE(timeline.render(at(0), 256, &t));  // not started
    EXPECT_EQ(timeline.lastRenderTimeStamp().mSampleTime, 256);

    BRTimelineSetTimeAtTime(timeline, 0, at(300));
    BRTimelineStartAtTime(timeline, at(300));
    EXPECT_TRUE(BRTimelineIsStarted(timeline));  // at once, before the render side knows
    ASSERT_TRUE(timeline.render(at(256), 256, &t));  // the start falls inside this cycle
    EXPECT_EQ(t.mSampleTime, -44);
    ASSERT_TRUE(timeline.render(at(512), 256, &t));
    EXPECT_EQ(t.mSampleTime, 212);

    BRTimelineStop(timeline);
    EXPECT_FALSE(BRTimelineIsStarted(timeline));
    EXPECT_FALSE(timeline.render(at(768), 256, &t));  // stopped at 468
    BRTimelineStartAtTime(timeline, at(2000));
    EXPECT_FALSE(timeline.render(at(1024), 256, &t));  // not yet
    ASSERT_TRUE(timeline.render(at(2000), 256, &t));
    EXPECT_EQ(t.mSampleTime, 468);
    EXPECT_EQ(timeline.lastRenderTimeStamp().mSampleTime, 2256);
}

}  // namespace
