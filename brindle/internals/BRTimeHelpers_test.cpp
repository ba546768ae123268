/*
 * Checks the time arithmetic with round numbers, counting on a timebase where one tick is one
 * nanosecond. Times with both fields, one field and no field go through the helpers to show which
 * fields come out valid. The last test swaps in a manual clock and then restores the usual one.
 */
#include "brindle/internals/BRTimeHelpers.hpp"

#include <gtest/gtest.h>

#include "platform/audiotoolbox/HostTime.hpp"

namespace {
constexpr std::uint64_t kSecond = 1'000'000'000;  // host ticks of the default timebase
}

TEST(BRTimeHelpers, OffsetMovesEachValidField) {
    auto both = AVAudioTime::withHostTime(5 * kSecond, 1000, 44100);
    auto moved = BRTimeHelpers::offset(*both, 1);
    EXPECT_EQ(moved->sampleTime(), 45100);
    EXPECT_EQ(moved->hostTime(), 6 * kSecond);
    EXPECT_TRUE(moved->isHostTimeValid() && moved->isSampleTimeValid());

    auto back = *both - 0.5;
    // Half a second is 22050 frames, which takes the sample time below zero, to -21050; it is not
    // clamped.
    EXPECT_EQ(back->sampleTime(), 1000 - 22050);
    EXPECT_EQ(back->hostTime(), 5 * kSecond - kSecond / 2);

    auto hostOnly = *AVAudioTime::withHostTime(kSecond) + 2;
    EXPECT_EQ(hostOnly->hostTime(), 3 * kSecond);
    EXPECT_FALSE(hostOnly->isSampleTimeValid());
    auto sampleOnly = *AVAudioTime::withSampleTime(10, 48000) - 1;
    EXPECT_EQ(sampleOnly->sampleTime(), 10 - 48000);
    EXPECT_FALSE(sampleOnly->isHostTimeValid());

    // A zeroed stamp has no validity flag set, so neither field can move.
    AVAudioTime nothing(AudioTimeStamp{}, 44100);
    auto same = BRTimeHelpers::offset(nothing, 1);
    EXPECT_FALSE(same->isHostTimeValid() || same->isSampleTimeValid());
    EXPECT_EQ(same->sampleRate(), 44100);
}

TEST(BRTimeHelpers, ExtrapolationAndIntervals) {
    auto anchor = AVAudioTime::withHostTime(10 * kSecond, 0, 48000);
    auto hostOnly = AVAudioTime::withHostTime(11 * kSecond);
    auto filled = BRTimeHelpers::extrapolateTimeShimmed(*hostOnly, *anchor);
    EXPECT_EQ(filled->sampleTime(), 48000);
    EXPECT_EQ(filled->sampleRate(), 48000);

    auto sampleOnly = AVAudioTime::withSampleTime(24000, 48000);
    // 24000 frames at 48000 Hz lie half a second after the anchor's sample 0.
    EXPECT_EQ(BRTimeHelpers::extrapolateTimeShimmed(*sampleOnly, *anchor)->hostTime(), 10 * kSecond + kSecond / 2);
    // another rate, or an anchor without both fields: unchanged
    auto otherRate = AVAudioTime::withSampleTime(24000, 44100);
    EXPECT_FALSE(BRTimeHelpers::extrapolateTimeShimmed(*otherRate, *anchor)->isHostTimeValid());
    EXPECT_FALSE(BRTimeHelpers::extrapolateTimeShimmed(*hostOnly, *hostOnly)->isSampleTimeValid());

    EXPECT_DOUBLE_EQ(*BRTimeHelpers::timeIntervalSince(*hostOnly, *anchor), 1.0);
    EXPECT_DOUBLE_EQ(*BRTimeHelpers::timeIntervalSince(*sampleOnly, *AVAudioTime::withSampleTime(0, 48000)), 0.5);
    // Both hold sample times, though only one has a host time, so the samples decide: (0 - 24000)
    // / 48000.
    EXPECT_DOUBLE_EQ(*BRTimeHelpers::timeIntervalSince(*anchor, *sampleOnly), -0.5);
    EXPECT_FALSE(BRTimeHelpers::timeIntervalSince(*hostOnly, *sampleOnly).has_value());

    EXPECT_DOUBLE_EQ(BRTimeHelpers::toSeconds(*hostOnly, 9 * kSecond), 2.0);
    EXPECT_EQ(BRTimeHelpers::toSeconds(*sampleOnly, 0), 0.0);
    EXPECT_EQ(BRTimeHelpers::secondsToAudioTime(kSecond, 0.25)->hostTime(), kSecond + kSecond / 4);
    // A negative offset adds no ticks instead of moving back.
    EXPECT_EQ(BRTimeHelpers::secondsToAudioTime(kSecond, -1)->hostTime(), kSecond);
}

TEST(BRTimeHelpers, NowReadsTheHostClock) {
    HostClock::useManualClock(1234);
    EXPECT_EQ(BRTimeHelpers::now()->hostTime(), 1234u);
    // The manual clock is shared state; left in place, it would carry over into tests run later in
    // the same process.
    HostClock::restore();
}
