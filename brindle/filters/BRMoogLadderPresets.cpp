/*
 * Applies two fixed cutoff and resonance pairs through the ordinary setters, and logs the current
 * values as text laid out like a preset function.
 */
#include "brindle/filters/BRMoogLadder.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/effects/BRPresetText.hpp"

void BRMoogLadder::presetFogMoogLadder() {
    setCutoffFrequency(515.578);
    setResonance(0.206);
}

void BRMoogLadder::presetDullNoiseMoogLadder() {
    setCutoffFrequency(3088.157);
    setResonance(0.075);
}

void BRMoogLadder::printCurrentValuesAsPreset() const {
    BRLog("public func presetSomeNewMoogLadderFilter() {");
    BRLog(BRPresetLine("    cutoffFrequency = ", cutoffFrequency()));
    BRLog(BRPresetLine("    resonance = ", resonance()));
    // The presets above leave the ramp duration alone, yet it is printed here.
    BRLog(BRPresetLine("    ramp duration = ", rampDuration()));
    BRLog("}\n");
}
