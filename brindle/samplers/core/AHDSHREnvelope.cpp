/*
 * Describes an envelope with hold stages as eight table rows that the SegmentEnvelope base walks.
 * The parameters are shared between voices while each envelope has its own table, so a changed
 * setting reaches a voice when its updateParams runs. Row numbers in updateParams and release must
 * follow the order built in init.
 */
#include "brindle/samplers/core/AHDSHREnvelope.hpp"

namespace BrindleCore {

void AHDSHREnvelopeParameters::updateSampleRate(float newRate) {
    float scale = sampleRate > 0.0f ? newRate / sampleRate : 1.0f;
    attackSteps *= scale;
    holdSteps *= scale;
    decaySteps *= scale;
    releaseHoldSteps *= scale;
    releaseSteps *= scale;
    sampleRate = newRate;
}

void AHDSHREnvelope::init(CurvatureType curvature) {
    static AHDSHREnvelopeParameters defaults;
    const AHDSHREnvelopeParameters& p = pParameters ? *pParameters : defaults;
    double s = p.sustainFraction;
    double a = attackCurve(curvature), d = decayCurve(curvature);
    build({{
        {0, 0, 0, -1},                                   // idle
        {1, 0, 0, fadeSteps(p.sampleRate)},              // restart fade
        {0, 1, a, steps(p.attackSteps)},                 // attack
        {1, 1, 0, steps(p.holdSteps)},                   // hold
        {1, s, d, steps(p.decaySteps)},                  // decay
        {s, s, 0, -1},                                   // sustain
        {s, s, 0, steps(p.releaseHoldSteps)},            // release hold
        {s, 0, d, steps(p.releaseSteps)},                // release
    }});
}

void AHDSHREnvelope::updateParams() {
    // Before init there is no table to edit, and without parameters there is nothing to copy.
    if (!built() || !pParameters) return;
    const AHDSHREnvelopeParameters& p = *pParameters;
    double s = p.sustainFraction;
    list_[2].steps = steps(p.attackSteps);
    list_[3] = {1, 1, 0, steps(p.holdSteps)};
    list_[4].endLevel = s;
    list_[4].steps = steps(p.decaySteps);
    list_[5].startLevel = list_[5].endLevel = s;
    // Puts back the sustain level in both release rows, which an earlier release may have
    // overwritten with its own level.
    list_[6].startLevel = list_[6].endLevel = s;
    list_[6].steps = steps(p.releaseHoldSteps);
    list_[7].startLevel = s;
    list_[7].steps = steps(p.releaseSteps);
}

void AHDSHREnvelope::release() {
    if (!built()) return;
    double level = static_cast<float>(env_.currentLevel());
    // Both rows take the same level: released at 0.3, the note holds at 0.3 and then falls from
    // there.
    list_[6].startLevel = list_[6].endLevel = level;
    list_[7].startLevel = level;
    env_.advanceToSegment(6);
}

}  // namespace BrindleCore
