#pragma once
#include "brindle/samplers/core/SegmentEnvelope.hpp"

namespace BrindleCore {

// Shared by the amplitude envelopes of all voices; lengths are in envelope steps.
struct AHDSHREnvelopeParameters {
    float sampleRate = 44100.0f;
    float attackSteps = 0.0f;
    float holdSteps = 0.0f;
    float decaySteps = 0.0f;
    float sustainFraction = 1.0f;
    float releaseHoldSteps = 0.0f;
    float releaseSteps = 0.0f;

    // Keeps the durations in seconds.
    void updateSampleRate(float newRate);
};

// Attack, hold, decay, sustain, release-hold, release.
class AHDSHREnvelope : public SegmentEnvelope<8> {
public:
    AHDSHREnvelopeParameters* pParameters = nullptr;

    void init(CurvatureType curvature = CurvatureType::analogLike);
    void updateParams();
    void release();
};

}  // namespace BrindleCore
