#pragma once
// Host time: the clock MIDI time stamps count in. Ticks are nanoseconds of the monotonic clock and
// the timebase is 1/1, unless a test sets another timebase.
#include <cstdint>

struct mach_timebase_info_data_t {
    std::uint32_t numer;
    std::uint32_t denom;
};
using kern_return_t = int;
inline constexpr kern_return_t KERN_SUCCESS = 0;

std::uint64_t mach_absolute_time();
kern_return_t mach_timebase_info(mach_timebase_info_data_t* info);

// Replaces the reported timebase (not the clock); {0, 0} restores 1/1.
void setHostTimebaseForTesting(std::uint32_t numer, std::uint32_t denom);
