#include "platform/avfoundation/AVAudioTime.hpp"

#include <cmath>

#include "platform/audiotoolbox/HostTime.hpp"

std::shared_ptr<AVAudioTime> AVAudioTime::withAudioTimeStamp(const AudioTimeStamp& ts, double sampleRate) {
    return std::make_shared<AVAudioTime>(ts, sampleRate);
}

std::shared_ptr<AVAudioTime> AVAudioTime::withHostTime(std::uint64_t hostTime) {
    AudioTimeStamp ts;
    ts.mHostTime = hostTime;
    ts.mFlags = kAudioTimeStampHostTimeValid;
    return std::make_shared<AVAudioTime>(ts, 0.0);
}

std::shared_ptr<AVAudioTime> AVAudioTime::withSampleTime(std::int64_t sampleTime, double sampleRate) {
    AudioTimeStamp ts;
    ts.mSampleTime = static_cast<double>(sampleTime);
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    return std::make_shared<AVAudioTime>(ts, sampleRate);
}

std::shared_ptr<AVAudioTime> AVAudioTime::withHostTime(std::uint64_t hostTime, std::int64_t sampleTime,
                                                       double sampleRate) {
    AudioTimeStamp ts;
    ts.mHostTime = hostTime;
    ts.mSampleTime = static_cast<double>(sampleTime);
    ts.mFlags = kAudioTimeStampSampleHostTimeValid;
    return std::make_shared<AVAudioTime>(ts, sampleRate);
}

std::uint64_t AVAudioTime::hostTimeForSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    return AudioConvertNanosToHostTime(static_cast<std::uint64_t>(seconds * 1e9));
}

double AVAudioTime::secondsForHostTime(std::uint64_t hostTime) {
    return static_cast<double>(AudioConvertHostTimeToNanos(hostTime)) * 1e-9;
}

std::shared_ptr<AVAudioTime> AVAudioTime::extrapolateTimeFromAnchor(const AVAudioTime& anchor) const {
    if (!anchor.isHostTimeValid() || !anchor.isSampleTimeValid() || anchor.sampleRate() <= 0) return nullptr;
    if (isHostTimeValid() && isSampleTimeValid()) return std::make_shared<AVAudioTime>(ts_, sampleRate_);
    const double ticksPerSecond = AudioGetHostClockFrequency();
    if (isHostTimeValid()) {
        double seconds = (static_cast<double>(hostTime()) - static_cast<double>(anchor.hostTime())) / ticksPerSecond;
        auto sample = anchor.sampleTime() + static_cast<std::int64_t>(std::llround(seconds * anchor.sampleRate()));
        return withHostTime(hostTime(), sample, anchor.sampleRate());
    }
    if (isSampleTimeValid()) {
        if (sampleRate_ != anchor.sampleRate()) return nullptr;
        double seconds = static_cast<double>(sampleTime() - anchor.sampleTime()) / anchor.sampleRate();
        double host = static_cast<double>(anchor.hostTime()) + seconds * ticksPerSecond;
        return withHostTime(host > 0 ? static_cast<std::uint64_t>(host) : 0, sampleTime(), anchor.sampleRate());
    }
    return nullptr;
}
