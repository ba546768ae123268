#pragma once
// A musical time span or position: beats at a tempo, with the sample rate its sample count is
// taken at. Operators and comparisons look at the beats only.
#include <cstdint>
#include <string>

struct BRDuration {
    double beats = 0;
    double sampleRate = 44100;
    double tempo = 60;

    // The sample rate is the framework setting's at the moment of creation.
    explicit BRDuration(double beats = 0, double tempo = 60);
    static BRDuration fromSamples(std::int64_t samples, double sampleRate, double tempo);
    static BRDuration fromSeconds(double seconds, double sampleRate, double tempo);

    // Whole samples, truncated toward zero. A count beyond the 64-bit range (or not a number) is
    // logged and answered with the nearest limit (the largest for not a number).
    std::int64_t samples() const;
    void setSamples(std::int64_t samples);
    double seconds() const;
    double minutes() const;
    double musicTimeStamp() const { return beats; }
    // "22050 samples at 44100.0 = 1.0 Beats at 120.0 BPM = 0.5s"
    std::string description() const;

    BRDuration& operator+=(const BRDuration& other);
    BRDuration& operator-=(const BRDuration& other);
};

BRDuration operator+(BRDuration left, const BRDuration& right);
BRDuration operator-(BRDuration left, const BRDuration& right);
// The remainder with the sign of the left operand; not a number for a right operand of 0.
BRDuration operator%(BRDuration left, const BRDuration& right);
bool operator==(const BRDuration& left, const BRDuration& right);
bool operator<(const BRDuration& left, const BRDuration& right);
inline bool operator>(const BRDuration& left, const BRDuration& right) { return right < left; }
inline bool operator<=(const BRDuration& left, const BRDuration& right) { return !(right < left); }
inline bool operator>=(const BRDuration& left, const BRDuration& right) { return !(left < right); }

// The beats rounded up to a whole number.
BRDuration ceil(const BRDuration& duration);
