#pragma once
// A moment in audio time: a host time and/or a sample time at a rate, each with its validity flag.
#include <cstdint>
#include <memory>

#include "platform/audiotoolbox/AudioTimeStamp.hpp"

class AVAudioTime {
public:
    static std::shared_ptr<AVAudioTime> withAudioTimeStamp(const AudioTimeStamp& ts, double sampleRate);
    static std::shared_ptr<AVAudioTime> withHostTime(std::uint64_t hostTime);
    static std::shared_ptr<AVAudioTime> withSampleTime(std::int64_t sampleTime, double sampleRate);
    static std::shared_ptr<AVAudioTime> withHostTime(std::uint64_t hostTime, std::int64_t sampleTime, double sampleRate);

    std::uint64_t hostTime() const { return ts_.mHostTime; }
    bool isHostTimeValid() const { return (ts_.mFlags & kAudioTimeStampHostTimeValid) != 0; }
    std::int64_t sampleTime() const { return static_cast<std::int64_t>(ts_.mSampleTime); }
    bool isSampleTimeValid() const { return (ts_.mFlags & kAudioTimeStampSampleTimeValid) != 0; }
    double sampleRate() const { return sampleRate_; }
    const AudioTimeStamp& audioTimeStamp() const { return ts_; }

    // Fills in the missing half from an anchor that has both; null when either side lacks what
    // is needed, or the rates differ for a sample-only time.
    std::shared_ptr<AVAudioTime> extrapolateTimeFromAnchor(const AVAudioTime& anchor) const;

    static std::uint64_t hostTimeForSeconds(double seconds);
    static double secondsForHostTime(std::uint64_t hostTime);

    explicit AVAudioTime(const AudioTimeStamp& ts, double sampleRate) : ts_(ts), sampleRate_(sampleRate) {}

private:
    AudioTimeStamp ts_;
    double sampleRate_ = 0;
};
