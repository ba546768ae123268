#pragma once
// Small value helpers shared by controls, parameters, MIDI and node code: the taper mappings
// between a control's 0…1 position and a parameter's range, note/frequency conversion, four-char
// codes, random values, clamping and comparisons with an absolute tolerance of 1e-15.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

template <class T>
struct ClosedRange {
    T lowerBound;
    T upperBound;
    bool contains(const T& value) const { return !(value < lowerBound) && !(upperBound < value); }
};

// Position 0…1 of `x` within the range. A taper above 0 is a power curve (1 is linear); 0 or
// below is the logarithmic taper, with a bound of exactly 0 standing for 1e-11. A range of zero
// width gives 0 rather than a division by zero. Inputs are not clamped.
double normalized(double x, ClosedRange<double> range, double taper = 1);
double normalized(double x, double minimum, double maximum, double taper = 1);
// Value within the range for the position `x`; the inverse of `normalized` for the same taper.
// A range narrower than 1e-5 gives its lower bound.
double denormalized(double x, ClosedRange<double> range, double taper = 1);
double denormalized(double x, double minimum, double maximum, double taper = 1);
void normalize(double& x, double minimum, double maximum, double taper = 1);
void denormalize(double& x, double minimum, double maximum, double taper = 1);

// reference · 2^((note − 69) / 12); the reference is the frequency of note 69.
double midiNoteToFrequency(double note, double reference = 440);
// 69 + 12 · log2(frequency / reference), not rounded.
double frequencyToMIDINote(double frequency, double reference = 440);

// Packs exactly four UTF-8 bytes, first byte most significant ("aufx" → 0x61756678). Any other
// length is a programming error: a compile error in constant expressions, else the program stops.
constexpr std::uint32_t fourCC(std::string_view code) {
    if (code.size() != 4) {
        if (!std::is_constant_evaluated()) std::fprintf(stderr, "fourCC needs exactly four bytes\n");
        std::abort();
    }
    std::uint32_t value = 0;
    for (char c : code) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

// minimum + (maximum − minimum) · k / 1 000 000 with k uniform in 0 ≤ k < 1 000 000: a million
// evenly spaced values, never the maximum.
double random(double minimum, double maximum);
double random(ClosedRange<double> range);

template <class T>
T clamp(const T& value, const ClosedRange<T>& range) {
    T result = value < range.lowerBound ? range.lowerBound : value;
    return range.upperBound < result ? range.upperBound : result;
}

// The tolerant comparisons, a on the left and b on the right.
inline constexpr double kApproximateTolerance = 1e-15;
constexpr bool approxEqual(double a, double b) { return (b > a ? b - a : a - b) <= kApproximateTolerance; }
constexpr bool approxNotEqual(double a, double b) { return !approxEqual(a, b); }
constexpr bool approxLess(double a, double b) { return b - a > kApproximateTolerance; }
constexpr bool approxLessOrEqual(double a, double b) { return approxLess(a, b) || approxEqual(a, b); }
constexpr bool approxGreater(double a, double b) { return b - a < -kApproximateTolerance; }
constexpr bool approxGreaterOrEqual(double a, double b) { return approxGreater(a, b) || approxEqual(a, b); }

// Emptiness of texts, containers and option sets alike.
template <class C>
bool isEmpty(const C& c) {
    if constexpr (requires { c.isEmpty(); }) {
        return c.isEmpty();
    } else {
        return c.empty();
    }
}
template <class C>
bool isNotEmpty(const C& c) {
    return !isEmpty(c);
}
