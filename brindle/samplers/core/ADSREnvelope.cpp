/*
 * Describes an ADSR envelope as six table rows of start level, end level, curve and steps, which
 * the SegmentEnvelope base walks. Updates and release address rows by number, so the row order in
 * init must match them.
 */
#include "brindle/samplers/core/ADSREnvelope.hpp"

namespace BrindleCore {

void ADSREnvelopeParameters::updateSampleRate(float newRate) {
    // Doubling the rate turns 2 attack steps into 4, the same time; an old rate of zero or less
    // gives no ratio and leaves the counts alone.
    float scale = sampleRate > 0.0f ? newRate / sampleRate : 1.0f;
    attackSteps *= scale;
    decaySteps *= scale;
    releaseSteps *= scale;
    sampleRate = newRate;
}

void ADSREnvelope::init(CurvatureType curvature) {
    static ADSREnvelopeParameters defaults;
    const ADSREnvelopeParameters& p = pParameters ? *pParameters : defaults;
    double s = p.sustainFraction;
    double a = attackCurve(curvature), d = decayCurve(curvature);
    build({{
        {0, 0, 0, -1},                       // idle
        {1, 0, 0, fadeSteps(p.sampleRate)},  // restart fade
        {0, 1, a, steps(p.attackSteps)},     // attack
        {1, s, d, steps(p.decaySteps)},      // decay
        {s, s, 0, -1},                       // sustain
        {s, 0, d, steps(p.releaseSteps)},    // release
    }});
}

void ADSREnvelope::updateParams() {
    if (!built() || !pParameters) return;
    const ADSREnvelopeParameters& p = *pParameters;
    double s = p.sustainFraction;
    list_[2].steps = steps(p.attackSteps);
    list_[3].endLevel = s;
    list_[3].steps = steps(p.decaySteps);
    list_[4].startLevel = list_[4].endLevel = s;
    list_[5].startLevel = s;
    list_[5].steps = steps(p.releaseSteps);
}

void ADSREnvelope::release() {
    if (!built()) return;
    // Starting at the present level avoids a jump when release comes mid-attack.
    list_[5].startLevel = static_cast<float>(env_.currentLevel());
    env_.advanceToSegment(5);
}

}  // namespace BrindleCore
