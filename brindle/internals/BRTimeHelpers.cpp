/*
 * Converts between seconds, host ticks and sample counts, keeping track of which of the two fields
 * a time holds. The operators go through `offset`, which moves the fields that are valid;
 * extrapolation and intervals measure a difference against a second time. Tick differences are
 * taken as signed values, so earlier times give negative results. Times come back as new objects,
 * and the arguments are left as they were.
 */
#include "brindle/internals/BRTimeHelpers.hpp"

#include <cmath>

#include "platform/audiotoolbox/HostTime.hpp"

namespace {
// Copies the whole time stamp, so the validity flags survive along with the rate.
std::shared_ptr<AVAudioTime> same(const AVAudioTime& time) {
    return std::make_shared<AVAudioTime>(time.audioTimeStamp(), time.sampleRate());
}

std::uint64_t movedHostTime(std::uint64_t host, double seconds) {
    // Truncates toward zero and keeps the sign: with one-nanosecond ticks, -0.5 s gives
    // -500000000, and host 5000000000 becomes 4500000000.
    auto ticks = static_cast<std::int64_t>(seconds * BRTimeHelpers::hostTicksPerSecond());
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(host) + ticks);
}
}  // namespace

double BRTimeHelpers::secondsPerHostTick() {
    static const double factor = [] {
        mach_timebase_info_data_t info;
        mach_timebase_info(&info);
        // With a timebase of 125/3, a tick lasts 125 / 3 * 1e-9 s, about 41.67 ns.
        return static_cast<double>(info.numer) / static_cast<double>(info.denom) * 1e-9;
    }();
    return factor;
}

double BRTimeHelpers::hostTicksPerSecond() {
    // The exact inverse, so whole seconds move by whole ticks.
    static const double ticks = [] {
        mach_timebase_info_data_t info;
        mach_timebase_info(&info);
        return static_cast<double>(info.denom) / static_cast<double>(info.numer) * 1e9;
    }();
    return ticks;
}

std::shared_ptr<AVAudioTime> BRTimeHelpers::now() { return AVAudioTime::withHostTime(mach_absolute_time()); }

double BRTimeHelpers::toSeconds(const AVAudioTime& time, std::uint64_t hostTime) {
    if (!time.isHostTimeValid()) return 0;
    // The unsigned difference wraps when the time is the earlier one, and the cast brings it back:
    // 3 - 5 becomes -2.
    auto ticks = static_cast<std::int64_t>(time.hostTime() - hostTime);
    return static_cast<double>(ticks) * secondsPerHostTick();
}

std::shared_ptr<AVAudioTime> BRTimeHelpers::offset(const AVAudioTime& time, double seconds) {
    const bool host = time.isHostTimeValid(), sample = time.isSampleTimeValid();
    // Called only where the sample field is valid; at 44100 Hz, 1 s moves sample 1000 to 45100.
    auto movedSample = [&] { return time.sampleTime() + static_cast<std::int64_t>(seconds * time.sampleRate()); };
    if (host && sample)
        return AVAudioTime::withHostTime(movedHostTime(time.hostTime(), seconds), movedSample(), time.sampleRate());
    if (host) return AVAudioTime::withHostTime(movedHostTime(time.hostTime(), seconds));
    if (sample) return AVAudioTime::withSampleTime(movedSample(), time.sampleRate());
    return same(time);
}

std::shared_ptr<AVAudioTime> BRTimeHelpers::extrapolateTimeShimmed(const AVAudioTime& time, const AVAudioTime& anchor) {
    const bool host = time.isHostTimeValid(), sample = time.isSampleTimeValid();
    // Equal flags mean both fields are present or both are missing, so there is no single gap to
    // fill.
    if (host == sample || !anchor.isHostTimeValid() || !anchor.isSampleTimeValid()) return same(time);
    if (host) {
        auto ticks = static_cast<std::int64_t>(time.hostTime() - anchor.hostTime());
        // Rounds to the nearest frame, since a tick count need not land on one: 1 s past an anchor
        // at sample 0 and 48000 Hz gives sample 48000.
        auto frames = std::llround(static_cast<double>(ticks) * secondsPerHostTick() * anchor.sampleRate());
        return AVAudioTime::withHostTime(time.hostTime(), anchor.sampleTime() + frames, anchor.sampleRate());
    }
    // Sample counts at different rates cannot be subtracted meaningfully.
    if (time.sampleRate() != anchor.sampleRate()) return same(time);
    double seconds = static_cast<double>(time.sampleTime() - anchor.sampleTime()) / anchor.sampleRate();
    return AVAudioTime::withHostTime(movedHostTime(anchor.hostTime(), seconds), time.sampleTime(), anchor.sampleRate());
}

std::optional<double> BRTimeHelpers::timeIntervalSince(const AVAudioTime& time, const AVAudioTime& other) {
    // Host times are preferred when both have one, as they need no sample rate.
    if (time.isHostTimeValid() && other.isHostTimeValid()) {
        auto ticks = static_cast<std::int64_t>(time.hostTime() - other.hostTime());
        return static_cast<double>(ticks) * secondsPerHostTick();
    }
    if (time.isSampleTimeValid() && other.isSampleTimeValid())
        return static_cast<double>(time.sampleTime() - other.sampleTime()) / time.sampleRate();
    if (time.isHostTimeValid() && time.isSampleTimeValid()) {
        auto o = extrapolateTimeShimmed(other, time);
        return static_cast<double>(time.sampleTime() - o->sampleTime()) / time.sampleRate();
    }
    if (other.isHostTimeValid() && other.isSampleTimeValid()) {
        auto t = extrapolateTimeShimmed(time, other);
        return static_cast<double>(t->sampleTime() - other.sampleTime()) / time.sampleRate();
    }
    // A host-only and a sample-only time have no common field and get no interval.
    return std::nullopt;
}

std::shared_ptr<AVAudioTime> BRTimeHelpers::secondsToAudioTime(std::uint64_t hostTime, double seconds) {
    mach_timebase_info_data_t info;
    mach_timebase_info(&info);
    double ticksPerSecond = static_cast<double>(info.denom) / static_cast<double>(info.numer) * 1e9;
    // a negative time is the caller's error; it never reaches the unsigned cast
    return AVAudioTime::withHostTime(hostTime + (seconds > 0 ? static_cast<std::uint64_t>(seconds * ticksPerSecond) : 0));
}

std::shared_ptr<AVAudioTime> operator+(const AVAudioTime& time, double seconds) {
    return BRTimeHelpers::offset(time, seconds);
}
std::shared_ptr<AVAudioTime> operator-(const AVAudioTime& time, double seconds) {
    return BRTimeHelpers::offset(time, -seconds);
}
std::shared_ptr<AVAudioTime> operator+(const AVAudioTime& time, int seconds) {
    return BRTimeHelpers::offset(time, seconds);
}
std::shared_ptr<AVAudioTime> operator-(const AVAudioTime& time, int seconds) {
    // Widened before negating, because the lowest int has no positive counterpart.
    return BRTimeHelpers::offset(time, -static_cast<double>(seconds));
}
