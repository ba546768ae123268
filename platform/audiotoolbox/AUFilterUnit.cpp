/*
 * Runs every channel through its own biquad, whose kind is fixed by the shape given at
 * construction. The shape picks the parameter list, and design later reads those parameters by
 * position and turns them into coefficients. process calls design first, so a new setting takes
 * effect at the start of a call and holds to its end. prepare must have created one filter per
 * channel beforehand.
 */
#include "platform/audiotoolbox/AUFilterUnit.hpp"

#include <cmath>

using U = AudioUnitParameterUnit;
using Kind = aubuiltin::Biquad::Kind;

namespace {
// Positions matter here: design takes 0 as the frequency, while 1 is resonance, bandwidth, gain or
// Q depending on the shape, and 2 exists for the parametric shape alone.
std::vector<AUBuiltInParameter> parametersOf(AUFilterUnit::Shape shape) {
    switch (shape) {
        case AUFilterUnit::Shape::lowPass:
        case AUFilterUnit::Shape::highPass:
            return {{0, "cutoffFrequency", "Cutoff Frequency", 10, 22050, 6900, U::Hertz},
                    {1, "resonance", "Resonance", -20, 40, 0, U::Decibels}};
        case AUFilterUnit::Shape::bandPass:
            return {{0, "centerFrequency", "Center Frequency", 20, 22050, 5000, U::Hertz},
                    {1, "bandwidth", "Bandwidth", 100, 12000, 600, U::Cents}};
        case AUFilterUnit::Shape::lowShelf:
            return {{0, "cutoffFrequency", "Cutoff Frequency", 10, 200, 80, U::Hertz},
                    {1, "gain", "Gain", -40, 40, 0, U::Decibels}};
        case AUFilterUnit::Shape::highShelf:
            return {{0, "cutoffFrequency", "Cutoff Frequency", 10000, 22050, 10000, U::Hertz},
                    {1, "gain", "Gain", -40, 40, 0, U::Decibels}};
        case AUFilterUnit::Shape::parametric:
            return {{0, "centerFrequency", "Center Frequency", 20, 22050, 2000, U::Hertz},
                    {1, "q", "Q", 0.1f, 20, 1, U::Generic},
                    {2, "gain", "Gain", -20, 20, 0, U::Decibels}};
    }
    // Reached just for a value outside the enumerators.
    return {};
}
}  // namespace

AUFilterUnit::AUFilterUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                           Shape shape)
    : AUBuiltInEffect(desc, options, parametersOf(shape)), shape_(shape) {}

void AUFilterUnit::prepare(double, UInt32 channels, AUAudioFrameCount) {
    filters_.assign(channels, {});
    // No frequency range includes −1, so the next design call can't match and must set up the
    // fresh filters.
    designedFor_.fill(-1);
}

void AUFilterUnit::design() {
    const std::array<float, 3> now{value(0), value(1), parameters().size() > 2 ? value(2) : 0.0f};
    // Coefficients depend on these values and the rate; a new rate has to come through prepare,
    // which clears the match.
    if (now == designedFor_) return;
    designedFor_ = now;
    const double rate = sampleRate();
    Kind kind = Kind::lowPass;
    double q = M_SQRT1_2, gain = 0;
    switch (shape_) {
        // A resonance of 20 dB multiplies 0.707 by 10, giving a Q of about 7.07.
        case Shape::lowPass: kind = Kind::lowPass, q = M_SQRT1_2 * aubuiltin::dbToGain(now[1]); break;
        case Shape::highPass: kind = Kind::highPass, q = M_SQRT1_2 * aubuiltin::dbToGain(now[1]); break;
        case Shape::bandPass: {
            // 1200 cents make one octave: n = 2 and Q = √2 / 1, about 1.41. The default of 600
            // gives n = 1.414 and Q of about 2.87. The 100-cent minimum keeps n above 1, so the
            // division holds.
            const double n = std::pow(2.0, now[1] / 1200.0);  // the band's edges as a ratio
            kind = Kind::bandPass, q = std::sqrt(n) / (n - 1);
            break;
        }
        case Shape::lowShelf: kind = Kind::lowShelf, gain = now[1]; break;
        case Shape::highShelf: kind = Kind::highShelf, gain = now[1]; break;
        case Shape::parametric: kind = Kind::peaking, q = now[1], gain = now[2]; break;
    }
    for (auto& f : filters_) f.design(kind, rate, now[0], q, gain);
}

void AUFilterUnit::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    design();
    for (UInt32 c = 0; c < channels; ++c)
        for (AUAudioFrameCount i = 0; i < frames; ++i) out[c][i] = filters_[c].process(in[c][i]);
}
