/*
 * Serves host time from either the system's monotonic clock or a manual tick counter, with one
 * atomic flag deciding at each read. The timebase lives in a single atomic word and affects the
 * conversions, not the ticks that the system clock returns. All of this state is process-wide, so
 * a manual clock stays in force until it is restored.
 */
#include "platform/audiotoolbox/HostTime.hpp"

#include <atomic>
#include <cmath>
#include <ctime>

namespace {
std::atomic<bool> gManual{false};
std::atomic<std::uint64_t> gManualTicks{0};
// numer in the high half, denom in the low half, so a reader never sees half a timebase.
std::atomic<std::uint64_t> gTimebase{(1ull << 32) | 1ull};

std::uint64_t systemTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}
mach_timebase_info_data_t timebase() {
    std::uint64_t v = gTimebase.load(std::memory_order_relaxed);
    return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
}
}  // namespace

std::uint64_t mach_absolute_time() {
    return gManual.load(std::memory_order_acquire) ? gManualTicks.load(std::memory_order_acquire) : systemTicks();
}

int mach_timebase_info(mach_timebase_info_t info) {
    if (info) *info = timebase();
    return 0;
}

std::uint64_t AudioGetCurrentHostTime() { return mach_absolute_time(); }

std::uint64_t AudioConvertHostTimeToNanos(std::uint64_t hostTime) {
    auto tb = timebase();
    // The product is formed in long double because hostTime * numer can exceed 64 bits. The
    // fraction is dropped: 24 ticks at 125/3 give 1000 ns.
    return static_cast<std::uint64_t>(static_cast<long double>(hostTime) * tb.numer / tb.denom);
}

std::uint64_t AudioConvertNanosToHostTime(std::uint64_t nanos) {
    auto tb = timebase();
    return static_cast<std::uint64_t>(static_cast<long double>(nanos) * tb.denom / tb.numer);
}

double AudioGetHostClockFrequency() {
    auto tb = timebase();
    return 1e9 * tb.denom / tb.numer;
}

void HostClock::useManualClock(std::uint64_t ticks) {
    // The ticks are stored before the flag, so a reader that sees the flag set also sees this
    // start value.
    gManualTicks.store(ticks, std::memory_order_release);
    gManual.store(true, std::memory_order_release);
}
void HostClock::setTicks(std::uint64_t ticks) { gManualTicks.store(ticks, std::memory_order_release); }
void HostClock::advance(std::uint64_t ticks) { gManualTicks.fetch_add(ticks, std::memory_order_acq_rel); }
void HostClock::advanceSeconds(double seconds) {
    // The step uses the timebase in force now: at 125/3 one second adds 24000000 ticks.
    advance(AudioConvertNanosToHostTime(static_cast<std::uint64_t>(std::llround(seconds * 1e9))));
}
void HostClock::setTimebase(std::uint32_t numer, std::uint32_t denom) {
    // Either zero would become a divisor in one of the conversions, so the old timebase stays.
    if (numer == 0 || denom == 0) return;
    gTimebase.store((static_cast<std::uint64_t>(numer) << 32) | denom, std::memory_order_relaxed);
}
void HostClock::restore() {
    gManual.store(false, std::memory_order_release);
    gTimebase.store((1ull << 32) | 1ull, std::memory_order_relaxed);
}
