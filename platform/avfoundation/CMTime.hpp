#pragma once
// CoreMedia's rational times and time ranges, as the asset layer uses them. A time is value /
// timescale seconds; an invalid time (timescale 0, no valid flag) stands for "not set".
#include <cstdint>

using CMTimeValue = std::int64_t;
using CMTimeScale = std::int32_t;
using CMTimeEpoch = std::int64_t;
using CMTimeFlags = std::uint32_t;

constexpr CMTimeFlags kCMTimeFlags_Valid = 1u << 0;
constexpr CMTimeFlags kCMTimeFlags_PositiveInfinity = 1u << 2;

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    CMTimeFlags flags = 0;
    CMTimeEpoch epoch = 0;

    friend bool operator==(const CMTime&, const CMTime&) = default;
};

struct CMTimeRange {
    CMTime start;
    CMTime duration;

    friend bool operator==(const CMTimeRange&, const CMTimeRange&) = default;
};

// A valid time; a timescale that is not positive gives an invalid one.
CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// Seconds as a double; NaN for an invalid time, +inf for positive infinity.
double CMTimeGetSeconds(CMTime time);
bool CMTIME_IS_VALID(CMTime time);
// The range from start to end (an empty range when end is before start); invalid when either is.
CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end);
CMTime CMTimeRangeGetEnd(CMTimeRange range);

inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};
inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimePositiveInfinity{0, 1, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
// The whole of whatever it is applied to.
inline constexpr CMTimeRange kCMTimeRangeAll{kCMTimeZero, kCMTimePositiveInfinity};
