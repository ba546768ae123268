/*
 * Reads the monotonic clock as host time in nanoseconds and reports a timebase that tests can
 * replace.
 */
#include "platform/coremidi/HostTime.hpp"

#include <atomic>
#include <chrono>

namespace {
// Both halves share one atomic, so a reader cannot pair the numerator of one setting with the
// denominator of another.
std::atomic<std::uint64_t> gTimebase{0};  // numer << 32 | denom; 0 = 1/1
}

std::uint64_t mach_absolute_time() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

kern_return_t mach_timebase_info(mach_timebase_info_data_t* info) {
    if (!info) return 4;  // KERN_INVALID_ARGUMENT
    std::uint64_t packed = gTimebase.load();
    if (packed == 0) {
        *info = {1, 1};
    } else {
        *info = {static_cast<std::uint32_t>(packed >> 32), static_cast<std::uint32_t>(packed)};
    }
    return KERN_SUCCESS;
}

void setHostTimebaseForTesting(std::uint32_t numer, std::uint32_t denom) {
    // A zero denominator resets to 1/1 whatever the numerator.
    gTimebase.store(denom == 0 ? 0 : (std::uint64_t{numer} << 32 | denom));
}
