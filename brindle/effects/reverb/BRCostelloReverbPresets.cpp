/*
 * Applies two fixed tunings through the public setters and writes the live values out as preset
 * text. Each preset sets both cutoff and feedback, so nothing from an earlier tuning remains.
 */
#include "brindle/effects/reverb/BRCostelloReverb.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/effects/BRPresetText.hpp"

void BRCostelloReverb::presetShortTailCostelloReverb() {
    setCutoffFrequency(3849.614);
    setFeedback(0.172);
}

void BRCostelloReverb::presetLowRingingLongTailCostelloReverb() {
    setCutoffFrequency(860.435);
    setFeedback(0.99);
}

void BRCostelloReverb::printCurrentValuesAsPreset() const {
    BRLog("public func presetSomeNewReverb() {");
    BRLog(BRPresetLine("    cutoffFrequency = ", cutoffFrequency()));
    BRLog(BRPresetLine("    feedback = ", feedback()));
    BRLog("}\n");
}
