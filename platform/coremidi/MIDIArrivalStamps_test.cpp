#include "platform/coremidi/MIDIArrivalStamps.hpp"

#include <gtest/gtest.h>

// Host ticks are nanoseconds here. Each row: seconds since the last message, arrival, stamp.
TEST(MIDIArrivalStamps, KeepTheSystemsSpacingWithinTheWindowBeforeArrival) {
    const struct {
        double sinceLast;
        MIDITimeStamp arrival, stamp;
    } rows[] = {
        {0.0, 1'000'000'000, 1'000'000'000},    // the first: when it came
        {0.010, 1'030'000'000, 1'010'000'000},  // taken in 20 ms late: spaced 10 ms from the last
        {0.010, 1'030'000'000, 1'020'000'000},  // the same burst
        {0.0, 1'030'000'000, 1'020'000'000},    // together with the last one
        {0.5, 1'100'000'000, 1'100'000'000},    // never after it was taken in
        {0.001, 1'300'000'000, 1'250'000'000},  // at most 50 ms before it
    };
    MIDIArrivalStamps stamps;
    for (const auto& r : rows) EXPECT_EQ(stamps.next(r.sinceLast, r.arrival), r.stamp) << r.arrival;
}
