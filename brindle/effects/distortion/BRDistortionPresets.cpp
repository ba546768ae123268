/*
 * Applies one fixed sound through the ordinary setters and logs the current settings as the text
 * of a Swift function. Both methods cover the same nine values, so decimation, rounding and the
 * ring modulation are neither changed nor logged.
 */
#include "brindle/effects/BRPresetText.hpp"
#include "brindle/effects/distortion/BRDistortion.hpp"
#include "brindle/internals/BRLog.hpp"

void BRDistortion::presetInfiniteDistortionWall() {
    // The figures lie inside the constructor's bounds: 475.776 is below 500 and the decay's 40.579
    // below 50.
    setDelay(475.776);
    setDecay(40.579);
    setDelayMix(0.82);
    setLinearTerm(0.76);
    setSquaredTerm(0.729);
    setCubicTerm(1.0);
    setPolynomialMix(0.5);
    setSoftClipGain(-8.441);
    setFinalMix(0.798);
}

void BRDistortion::printCurrentValuesAsPreset() const {
    BRLog("public func presetSomeNewDistortion() {");
    BRLog(BRPresetLine("    delay = ", delay()));
    BRLog(BRPresetLine("    decay = ", decay()));
    BRLog(BRPresetLine("    delayMix = ", delayMix()));
    BRLog(BRPresetLine("    linearTerm = ", linearTerm()));
    BRLog(BRPresetLine("    squaredTerm = ", squaredTerm()));
    BRLog(BRPresetLine("    cubicTerm = ", cubicTerm()));
    BRLog(BRPresetLine("    polynomialMix = ", polynomialMix()));
    BRLog(BRPresetLine("    softClipGain = ", softClipGain()));
    BRLog(BRPresetLine("    finalMix = ", finalMix()));
    BRLog("}\n");
}
