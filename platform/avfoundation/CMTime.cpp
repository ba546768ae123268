/*
 * Builds rational times and converts between start/end pairs and start/duration ranges. Validity
 * is tested first, then infinity, and only then is arithmetic done on the value.
 */
#include "platform/avfoundation/CMTime.hpp"

#include <limits>

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) {
    if (timescale <= 0) return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

bool CMTIME_IS_VALID(CMTime time) { return (time.flags & kCMTimeFlags_Valid) != 0; }

double CMTimeGetSeconds(CMTime time) {
    if (!CMTIME_IS_VALID(time)) return std::numeric_limits<double>::quiet_NaN();
    // Must come before the division: the infinity constant is stored as 0/1 and would read as 0
    // seconds.
    if (time.flags & kCMTimeFlags_PositiveInfinity) return std::numeric_limits<double>::infinity();
    return static_cast<double>(time.value) / time.timescale;
}

CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end) {
    if (!CMTIME_IS_VALID(start) || !CMTIME_IS_VALID(end)) return CMTimeRange{kCMTimeInvalid, kCMTimeInvalid};
    if (end.flags & kCMTimeFlags_PositiveInfinity) return CMTimeRange{start, kCMTimePositiveInfinity};
    // Both on the start's timescale when they share one; otherwise on the end's.
    if (start.timescale == end.timescale) {
        // An end before the start is held at zero length, so a duration made here is not negative.
        CMTimeValue d = end.value > start.value ? end.value - start.value : 0;
        return CMTimeRange{start, CMTime{d, start.timescale, kCMTimeFlags_Valid, 0}};
    }
    double seconds = CMTimeGetSeconds(end) - CMTimeGetSeconds(start);
    // Adding 0.5 before truncation rounds to the nearest tick. From 1/2 to 3/4: 0.25 s * 4 + 0.5 =
    // 1.5, stored as 1/4.
    auto d = static_cast<CMTimeValue>(seconds > 0 ? seconds * end.timescale + 0.5 : 0);
    return CMTimeRange{start, CMTime{d, end.timescale, kCMTimeFlags_Valid, 0}};
}

CMTime CMTimeRangeGetEnd(CMTimeRange range) {
    if (!CMTIME_IS_VALID(range.start) || !CMTIME_IS_VALID(range.duration)) return kCMTimeInvalid;
    if (range.duration.flags & kCMTimeFlags_PositiveInfinity) return kCMTimePositiveInfinity;
    if (range.start.timescale == range.duration.timescale)
        return CMTime{range.start.value + range.duration.value, range.start.timescale, kCMTimeFlags_Valid, 0};
    // Mixed timescales go through doubles and land on the duration's: 1/2 + 3/4 is 1.25 s, 1.25 *
    // 4 + 0.5 = 5.5, stored as 5/4.
    double seconds = CMTimeGetSeconds(range.start) + CMTimeGetSeconds(range.duration);
    return CMTime{static_cast<CMTimeValue>(seconds * range.duration.timescale + 0.5), range.duration.timescale,
                  kCMTimeFlags_Valid, 0};
}
