/*
 * Gives names to the two values kept by the base: position 0 is the cutoff and position 1 the
 * resonance.
 */
#pragma once
// The platform's resonant high-pass in the mixer shape.
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

class BRHighPassFilter : public BRMixerShapedEffect {
public:
    static const AudioComponentDescription& ComponentDescription();

    static std::shared_ptr<BRHighPassFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = 6900, double resonance = 0);

    double cutoffFrequency() const { return value(0); }
    // Limited to 0 to 22050. The unit's own floor is 10, so after setting 5 the getter returns 5
    // while the unit holds 10.
    void setCutoffFrequency(double v) { setValue(0, v); }
    double resonance() const { return value(1); }
    void setResonance(double v) { setValue(1, v); }

    BRHighPassFilter(std::vector<double> values, const std::shared_ptr<BRNode>& input);
};
