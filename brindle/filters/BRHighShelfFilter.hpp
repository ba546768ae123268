/*
 * Names the base's two values, cutoff at position 0 and gain at position 1.
 */
#pragma once
// The platform's high shelf in the mixer shape (created with `cutOffFrequency`).
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

class BRHighShelfFilter : public BRMixerShapedEffect {
public:
    static const AudioComponentDescription& ComponentDescription();

    static std::shared_ptr<BRHighShelfFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutOffFrequency = 10000, double gain = 0);

    double cutoffFrequency() const { return value(0); }
    // Limited to 10000 to 22050, and so unable to go below the default; the gain's setter limits
    // to -40 to 40.
    void setCutoffFrequency(double v) { setValue(0, v); }
    double gain() const { return value(1); }
    void setGain(double v) { setValue(1, v); }

    BRHighShelfFilter(std::vector<double> values, const std::shared_ptr<BRNode>& input);
};
