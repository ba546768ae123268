#pragma once
#include "brindle/samplers/core/SegmentEnvelope.hpp"

namespace BrindleCore {

// Shared by the filter or pitch envelopes of all voices; lengths are in envelope steps.
struct ADSREnvelopeParameters {
    float sampleRate = 44100.0f;
    float attackSteps = 0.0f;
    float decaySteps = 0.0f;
    float sustainFraction = 1.0f;
    float releaseSteps = 0.0f;

    // Keeps the durations in seconds.
    void updateSampleRate(float newRate);
};

class ADSREnvelope : public SegmentEnvelope<6> {
public:
    ADSREnvelopeParameters* pParameters = nullptr;

    void init(CurvatureType curvature = CurvatureType::analogLike);
    void updateParams();
    void release();
};

}  // namespace BrindleCore
