#include "brindle/midi/BRMIDICycleClock.hpp"

#include <cmath>

#include "platform/audiotoolbox/HostTime.hpp"

std::uint64_t BRMIDICycleClock::offsetInNextCycle(MIDITimeStamp stamp, double sampleRate) const {
    const std::uint64_t start = start_.load(std::memory_order_acquire);
    if (stamp == 0 || start == 0 || !(sampleRate > 0.0) || stamp <= start) return 0;
    const double seconds = static_cast<double>(AudioConvertHostTimeToNanos(stamp - start)) * 1e-9;
    // The nearest frame: a stamp in whole ticks rarely falls on a frame exactly.
    return static_cast<std::uint64_t>(std::llround(seconds * sampleRate));
}
