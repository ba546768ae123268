/*
 * Maps values between a parameter's range and a 0…1 position, converts notes to frequencies and
 * back, and draws random values. The overloads that take a minimum and a maximum, and the in-place
 * forms, all end in the two `ClosedRange` functions, so a mapping rule is changed there and
 * nowhere else. Those two mirror each other branch by branch and must be changed together.
 */
#include "brindle/internals/BRHelpers.hpp"

#include <cmath>
#include <random>

namespace {
constexpr double kZeroBound = 1e-11;
constexpr double kNarrowestRange = 1e-5;

double nonZero(double bound) { return bound == 0 ? kZeroBound : bound; }
}  // namespace

double normalized(double x, ClosedRange<double> range, double taper) {
    double lower = range.lowerBound, upper = range.upperBound;
    if (taper > 0) {
        if (upper == lower) return 0;
        // The exponent is the reciprocal of the one in `denormalized`: 2.5 in 0…10 with taper 2
        // gives 0.25^(1/2) = 0.5.
        return std::pow((x - lower) / (upper - lower), 1 / taper);
    }
    double lo = nonZero(lower), hi = nonZero(upper);
    if (hi == lo) return 0;
    return std::log(x / lo) / std::log(hi / lo);
}

double normalized(double x, double minimum, double maximum, double taper) {
    return normalized(x, ClosedRange<double>{minimum, maximum}, taper);
}

double denormalized(double x, ClosedRange<double> range, double taper) {
    double lower = range.lowerBound, upper = range.upperBound;
    // A reversed range has a negative width, so it gives its lower bound here too.
    if (upper - lower < kNarrowestRange) return lower;
    if (taper > 0) return lower + (upper - lower) * std::pow(x, taper);
    // The same stand-in for a zero bound as `normalized`, so both directions stay inverse.
    double lo = nonZero(lower), hi = nonZero(upper);
    return lo * std::exp(std::log(hi / lo) * x);
}

double denormalized(double x, double minimum, double maximum, double taper) {
    return denormalized(x, ClosedRange<double>{minimum, maximum}, taper);
}

void normalize(double& x, double minimum, double maximum, double taper) { x = normalized(x, minimum, maximum, taper); }

void denormalize(double& x, double minimum, double maximum, double taper) {
    x = denormalized(x, minimum, maximum, taper);
}

double midiNoteToFrequency(double note, double reference) { return reference * std::pow(2.0, (note - 69.0) / 12.0); }

double frequencyToMIDINote(double frequency, double reference) { return 69 + 12 * std::log2(frequency / reference); }

double random(double minimum, double maximum) {
    // One generator per thread, seeded on that thread's first call, so concurrent callers share no
    // state and need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> steps(0, 999'999);
    return minimum + (maximum - minimum) * steps(generator) / 1'000'000.0;
}

double random(ClosedRange<double> range) { return random(range.lowerBound, range.upperBound); }
