/*
 * Converts between beats, samples and seconds while storing only beats, tempo and sample rate.
 * Sample counts are worked out from those three on each call, and seconds and minutes are derived
 * from the whole sample count, so they share its truncation and its limits. The operators change
 * only beats, so a result keeps the tempo and rate of the left operand.
 */
#include "brindle/sequencing/BRDuration.hpp"

#include <cmath>
#include <limits>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NumberText.hpp"

BRDuration::BRDuration(double beats, double tempo) : beats(beats), sampleRate(BRSettings::sampleRate()), tempo(tempo) {}

BRDuration BRDuration::fromSamples(std::int64_t samples, double sampleRate, double tempo) {
    BRDuration d(0, tempo);
    // The constructor has filled in the framework rate, so the caller's rate replaces it here.
    d.sampleRate = sampleRate;
    d.beats = ((static_cast<double>(samples) / sampleRate) * tempo) / 60;
    return d;
}

BRDuration BRDuration::fromSeconds(double seconds, double sampleRate, double tempo) {
    BRDuration d((seconds / 60) * tempo, tempo);
    d.sampleRate = sampleRate;
    return d;
}

std::int64_t BRDuration::samples() const {
    const double x = sampleRate * ((beats / tempo) * 60);
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // The bounds differ because -2^63 fits in 64 bits while 2^63 is one past the largest value.
    if (std::isnan(x) || x >= limit || x < -limit) {
        BRLog("Warning: Samples exceeds the maximum number.");
        // Not a number fails x < 0 and so takes the maximum.
        return x < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return saturatingCast<std::int64_t>(x);
}

void BRDuration::setSamples(std::int64_t samples) { beats = tempo * ((static_cast<double>(samples) / sampleRate) / 60); }

// 0.00001 beats at tempo 120 and rate 44100 are 0.22 samples, which truncate to 0 and so to 0
// seconds.
double BRDuration::seconds() const { return static_cast<double>(samples()) / sampleRate; }

double BRDuration::minutes() const { return static_cast<double>(samples()) / sampleRate / 60; }

std::string BRDuration::description() const {
    return std::to_string(samples()) + " samples at " + swiftDescription(sampleRate) + " = " + swiftDescription(beats) +
           " Beats at " + swiftDescription(tempo) + " BPM = " + swiftDescription(seconds()) + "s";
}

BRDuration& BRDuration::operator+=(const BRDuration& other) {
    beats += other.beats;
    return *this;
}

BRDuration& BRDuration::operator-=(const BRDuration& other) {
    beats -= other.beats;
    return *this;
}

BRDuration operator+(BRDuration left, const BRDuration& right) { return left += right; }
BRDuration operator-(BRDuration left, const BRDuration& right) { return left -= right; }

BRDuration operator%(BRDuration left, const BRDuration& right) {
    left.beats = std::fmod(left.beats, right.beats);
    return left;
}

bool operator==(const BRDuration& left, const BRDuration& right) { return left.beats == right.beats; }
bool operator<(const BRDuration& left, const BRDuration& right) { return left.beats < right.beats; }

BRDuration ceil(const BRDuration& duration) {
    BRDuration rounded = duration;
    rounded.beats = std::ceil(duration.beats);
    return rounded;
}
