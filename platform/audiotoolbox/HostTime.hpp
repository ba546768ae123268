#pragma once
// The host clock: ticks of a monotonic clock and the timebase that turns ticks into nanoseconds
// (seconds = ticks * numer / denom * 1e-9). On Linux a tick is one nanosecond of CLOCK_MONOTONIC.
// Tests can replace the clock with a manual one and change the timebase; every read is lock-free,
// so the render thread may read it.
#include <cstdint>

struct mach_timebase_info_data_t {
    std::uint32_t numer = 1;
    std::uint32_t denom = 1;
};
using mach_timebase_info_t = mach_timebase_info_data_t*;

std::uint64_t mach_absolute_time();
// Always succeeds (returns 0).
int mach_timebase_info(mach_timebase_info_t info);

// Host-time services of the audio toolbox, on the same clock.
std::uint64_t AudioGetCurrentHostTime();
std::uint64_t AudioConvertHostTimeToNanos(std::uint64_t hostTime);
std::uint64_t AudioConvertNanosToHostTime(std::uint64_t nanos);
double AudioGetHostClockFrequency();  // ticks per second

// The test clock.
class HostClock {
public:
    // From now on `mach_absolute_time` returns the manual tick count (starting at `ticks`).
    static void useManualClock(std::uint64_t ticks = 0);
    static void setTicks(std::uint64_t ticks);
    static void advance(std::uint64_t ticks);
    static void advanceSeconds(double seconds);
    static void setTimebase(std::uint32_t numer, std::uint32_t denom);
    // Back to the system clock and the 1/1 timebase.
    static void restore();
};
