/*
 * Exposes cutoff and gain as named properties over the base class's indexed values.
 */
#pragma once
// The platform's low shelf in the mixer shape.
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

class BRLowShelfFilter : public BRMixerShapedEffect {
public:
    static const AudioComponentDescription& ComponentDescription();

    static std::shared_ptr<BRLowShelfFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = 80, double gain = 0);

    // Indexes 0 and 1 must follow the order of the vector built in create; swapping one side alone
    // would write gain into the cutoff.
    double cutoffFrequency() const { return value(0); }
    void setCutoffFrequency(double v) { setValue(0, v); }
    double gain() const { return value(1); }
    void setGain(double v) { setValue(1, v); }

    BRLowShelfFilter(std::vector<double> values, const std::shared_ptr<BRNode>& input);
};
