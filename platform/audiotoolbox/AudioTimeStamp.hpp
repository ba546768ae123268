/*
 * Holds several time values for one moment, with bits in mFlags that tell which of them may be
 * read.
 */
#pragma once
// The platform's time stamp: a sample time and/or a host time, each valid only with its flag.
#include <cstdint>

using AudioTimeStampFlags = std::uint32_t;
constexpr AudioTimeStampFlags kAudioTimeStampNothingValid = 0;
constexpr AudioTimeStampFlags kAudioTimeStampSampleTimeValid = 1u << 0;
constexpr AudioTimeStampFlags kAudioTimeStampHostTimeValid = 1u << 1;
constexpr AudioTimeStampFlags kAudioTimeStampRateScalarValid = 1u << 2;
constexpr AudioTimeStampFlags kAudioTimeStampWordClockTimeValid = 1u << 3;
constexpr AudioTimeStampFlags kAudioTimeStampSMPTETimeValid = 1u << 4;
constexpr AudioTimeStampFlags kAudioTimeStampSampleHostTimeValid =
    kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;

struct AudioTimeStamp {
    double mSampleTime = 0;
    std::uint64_t mHostTime = 0;
    double mRateScalar = 0;
    std::uint64_t mWordClockTime = 0;
    // Starts with no bit set, so a time that was filled in counts only once its bit is added:
    // sample and host time together give 1 | 2 = 3.
    AudioTimeStampFlags mFlags = kAudioTimeStampNothingValid;
    std::uint32_t mReserved = 0;
};
