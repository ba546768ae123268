/*
 * Gives names to the three table rows of the limiter; storage, clamping, mix and start or stop
 * come from the base class.
 */
#pragma once
// The platform's peak limiter in the mixer shape; see BRMixerShapedEffect.
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

class BRPeakLimiter : public BRMixerShapedEffect {
public:
    static const AudioComponentDescription& ComponentDescription();

    // The order of the arguments after `input` is the index order used by the accessors below.
    static std::shared_ptr<BRPeakLimiter> create(const std::shared_ptr<BRNode>& input = nullptr, double attackDuration = 0.012, double decayDuration = 0.024, double preGain = 0);

    double attackDuration() const { return value(0); }
    void setAttackDuration(double v) { setValue(0, v); }
    double decayDuration() const { return value(1); }
    void setDecayDuration(double v) { setValue(1, v); }
    double preGain() const { return value(2); }
    void setPreGain(double v) { setValue(2, v); }

    BRPeakLimiter(std::vector<double> values, const std::shared_ptr<BRNode>& input);
};
