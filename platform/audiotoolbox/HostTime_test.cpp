/*
 * Takes the host clock through its system and manual modes in one test, ending with a restore
 * because clock and timebase are shared by the whole process.
 */
#include "platform/audiotoolbox/HostTime.hpp"

#include <gtest/gtest.h>

TEST(HostTime, SystemClockIsMonotonicAndManualClockIsScriptable) {
    auto a = mach_absolute_time();
    auto b = mach_absolute_time();
    EXPECT_LE(a, b);

    HostClock::useManualClock(1000);
    EXPECT_EQ(mach_absolute_time(), 1000u);
    HostClock::advance(24);
    EXPECT_EQ(mach_absolute_time(), 1024u);

    // A timebase of 125/3 means one tick is 41.67 ns.
    HostClock::setTimebase(125, 3);
    mach_timebase_info_data_t tb;
    EXPECT_EQ(mach_timebase_info(&tb), 0);
    EXPECT_EQ(tb.numer, 125u);
    EXPECT_EQ(tb.denom, 3u);
    // 24 * 125 / 3 is 1000, and backwards 10^9 * 3 / 125 is 24000000.
    EXPECT_EQ(AudioConvertHostTimeToNanos(24), 1000u);
    EXPECT_EQ(AudioConvertNanosToHostTime(1000000000), 24000000u);
    HostClock::setTicks(0);
    HostClock::advanceSeconds(1.0);
    EXPECT_EQ(mach_absolute_time(), 24000000u);

    HostClock::restore();
    EXPECT_GT(mach_absolute_time(), 24000000u);
    EXPECT_EQ(AudioConvertHostTimeToNanos(5), 5u);
}
