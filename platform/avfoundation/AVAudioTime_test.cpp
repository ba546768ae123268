#include "platform/avfoundation/AVAudioTime.hpp"

#include <gtest/gtest.h>

#include "platform/audiotoolbox/HostTime.hpp"

TEST(AVAudioTime, FlagsAndSecondsConversion) {
    auto h = AVAudioTime::withHostTime(5);
    EXPECT_TRUE(h->isHostTimeValid());
    EXPECT_FALSE(h->isSampleTimeValid());
    auto s = AVAudioTime::withSampleTime(1000, 44100);
    EXPECT_FALSE(s->isHostTimeValid());
    EXPECT_EQ(s->sampleTime(), 1000);
    EXPECT_EQ(s->audioTimeStamp().mFlags, kAudioTimeStampSampleTimeValid);
    EXPECT_EQ(AVAudioTime::hostTimeForSeconds(1.5), 1500000000u);
    EXPECT_DOUBLE_EQ(AVAudioTime::secondsForHostTime(250000000), 0.25);
}

TEST(AVAudioTime, ExtrapolatesTheMissingHalfFromAnAnchor) {
    auto anchor = AVAudioTime::withHostTime(1000000000, 0, 48000);
    auto later = AVAudioTime::withHostTime(2000000000)->extrapolateTimeFromAnchor(*anchor);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->sampleTime(), 48000);
    EXPECT_EQ(later->hostTime(), 2000000000u);

    auto fromSamples = AVAudioTime::withSampleTime(24000, 48000)->extrapolateTimeFromAnchor(*anchor);
    ASSERT_TRUE(fromSamples);
    EXPECT_EQ(fromSamples->hostTime(), 1500000000u);

    EXPECT_FALSE(AVAudioTime::withSampleTime(24000, 44100)->extrapolateTimeFromAnchor(*anchor));
    EXPECT_FALSE(AVAudioTime::withHostTime(1)->extrapolateTimeFromAnchor(*AVAudioTime::withHostTime(2)));
}
