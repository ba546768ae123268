#pragma once
// Arithmetic on audio times: moving a time by seconds, host ticks to seconds, filling in the
// missing half of a time from an anchor that has both, and intervals between times.
// Seconds per host tick (the timebase's numer / denom * 1e-9) are read once and shared, except by
// `secondsToAudioTime`, which reads the timebase on every call.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/avfoundation/AVAudioTime.hpp"

struct BRTimeHelpers {
    // A time holding only the current host time.
    static std::shared_ptr<AVAudioTime> now();
    // Seconds from `hostTime` up to the time's host time; 0 when it has none.
    static double toSeconds(const AVAudioTime& time, std::uint64_t hostTime);
    // The time moved by `seconds` (earlier when negative); unchanged when it has neither field.
    static std::shared_ptr<AVAudioTime> offset(const AVAudioTime& time, double seconds);
    // The time with its missing field filled in from `anchor`; unchanged when it has both or
    // neither, when the anchor lacks one, or when a sample-only time runs at another rate.
    static std::shared_ptr<AVAudioTime> extrapolateTimeShimmed(const AVAudioTime& time, const AVAudioTime& anchor);
    // Seconds from `other` to `time`, or nothing when the two cannot be related.
    static std::optional<double> timeIntervalSince(const AVAudioTime& time, const AVAudioTime& other);
    // A time holding only `hostTime` plus `seconds` (not negative) in ticks.
    static std::shared_ptr<AVAudioTime> secondsToAudioTime(std::uint64_t hostTime, double seconds);

    static double secondsPerHostTick();
    static double hostTicksPerSecond();
};

std::shared_ptr<AVAudioTime> operator+(const AVAudioTime& time, double seconds);
std::shared_ptr<AVAudioTime> operator-(const AVAudioTime& time, double seconds);
std::shared_ptr<AVAudioTime> operator+(const AVAudioTime& time, int seconds);
std::shared_ptr<AVAudioTime> operator-(const AVAudioTime& time, int seconds);
