#pragma once
// The platform's filter units, each one biquad per channel of the audio-EQ cookbook, its
// coefficients remade when a parameter changes (at the next cycle). Ranges and defaults:
// - low-pass "lpas" and high-pass "hpas": 0 cutoff 10 … 22050 Hz (6900), 1 resonance −20 … 40 dB
//   (0): the filter's Q is 0.707 raised by the resonance in decibels (0 dB: Butterworth);
// - band-pass "bpas": 0 center 20 … 22050 Hz (5000), 1 bandwidth 100 … 12000 cents (600);
// - low shelf "lshf": 0 cutoff 10 … 200 Hz (80), 1 gain −40 … 40 dB (0);
// - high shelf "hshf": 0 cutoff 10000 … 22050 Hz (10000), 1 gain −40 … 40 dB (0);
// - parametric equaliser "pmeq": 0 center 20 … 22050 Hz (2000), 1 Q 0.1 … 20 (1), 2 gain
//   −20 … 20 dB (0).
// Frequencies above 0.49 × the rate are held there.
#include <array>

#include "platform/audiotoolbox/AUBuiltInDSP.hpp"
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUFilterUnit : public AUBuiltInEffect {
public:
    enum class Shape { lowPass, highPass, bandPass, lowShelf, highShelf, parametric };
    AUFilterUnit(const AudioComponentDescription& description, AudioComponentInstantiationOptions options, Shape shape);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    void design();
    Shape shape_;
    std::vector<aubuiltin::Biquad> filters_;
    std::array<float, 3> designedFor_{};
};

template <AUFilterUnit::Shape S, OSType Code>
class AUFilterUnitOf : public AUFilterUnit {
public:
    static constexpr OSType kSubType = Code;
    AUFilterUnitOf(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0)
        : AUFilterUnit(description, options, S) {}
};

using AULowPassFilter = AUFilterUnitOf<AUFilterUnit::Shape::lowPass, 0x6C706173>;      // 'lpas'
using AUHighPassFilter = AUFilterUnitOf<AUFilterUnit::Shape::highPass, 0x68706173>;    // 'hpas'
using AUBandPassFilter = AUFilterUnitOf<AUFilterUnit::Shape::bandPass, 0x62706173>;    // 'bpas'
using AULowShelfFilter = AUFilterUnitOf<AUFilterUnit::Shape::lowShelf, 0x6C736866>;    // 'lshf'
using AUHighShelfFilter = AUFilterUnitOf<AUFilterUnit::Shape::highShelf, 0x68736866>;  // 'hshf'
using AUParametricEQ = AUFilterUnitOf<AUFilterUnit::Shape::parametric, 0x706D6571>;    // 'pmeq'
