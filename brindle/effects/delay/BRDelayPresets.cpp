/*
 * Loads fixed settings into the delay through its public setters, so each value is clamped, stored
 * and sent on its own, and prints the current settings in the same four-value form.
 */
#include <cstdio>

#include "brindle/effects/BRPresetText.hpp"
#include "brindle/effects/delay/BRDelay.hpp"

void BRDelay::presetShortDelay() {
    setTime(0.125);
    setFeedback(0.204);
    setLowPassCutoff(5077.644);
    setDryWetMix(0.1);
}

void BRDelay::presetDenseLongDelay() {
    setTime(0.795);
    setFeedback(0.9);
    setLowPassCutoff(5453.823);
    setDryWetMix(0.924);
}

void BRDelay::presetElectricCircuitsDelay() {
    setTime(0.025);
    setFeedback(0.797);
    setLowPassCutoff(13960.832);
    setDryWetMix(0.747);
}

void BRDelay::printCurrentValuesAsPreset() const {
    std::printf("%s\n", "public func presetSomeNewDelay() {");
    std::printf("%s\n", BRPresetLine("    time = ", time()).c_str());
    std::printf("%s\n", BRPresetLine("    feedback = ", feedback()).c_str());
    std::printf("%s\n", BRPresetLine("    lowPassCutoff = ", lowPassCutoff()).c_str());
    std::printf("%s\n", BRPresetLine("    dryWetMix = ", dryWetMix()).c_str());
    // The literal's own newline adds to the one in the format, leaving a blank line after the
    // brace.
    std::printf("%s\n", "}\n");
    std::fflush(stdout);
}
