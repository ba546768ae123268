#pragma once
// The platform's dynamics processor as an expander, in the mixer shape. Its expansion
// threshold is a level in dB like the dynamics processor's (−120 … 0, starting at 0).
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

class BRExpander : public BRMixerShapedEffect {
public:
    static const AudioComponentDescription& ComponentDescription();

    static std::shared_ptr<BRExpander> create(const std::shared_ptr<BRNode>& input = nullptr, double threshold = -20, double headRoom = 5, double expansionRatio = 2, double expansionThreshold = 0, double attackDuration = 0.001, double releaseDuration = 0.05, double masterGain = 0, double compressionAmount = 0, double inputAmplitude = 0, double outputAmplitude = 0);

    double expansionRatio() const { return value(0); }
    void setExpansionRatio(double v) { setValue(0, v); }
    double expansionThreshold() const { return value(1); }
    void setExpansionThreshold(double v) { setValue(1, v); }
    double attackDuration() const { return value(2); }
    void setAttackDuration(double v) { setValue(2, v); }
    double releaseDuration() const { return value(3); }
    void setReleaseDuration(double v) { setValue(3, v); }
    double masterGain() const { return value(4); }
    void setMasterGain(double v) { setValue(4, v); }
    // Meters, read from the unit on every access.
    double compressionAmount() const { return unitValue(1000); }
    double inputAmplitude() const { return unitValue(2000); }
    double outputAmplitude() const { return unitValue(3000); }

    BRExpander(std::vector<double> values, const std::shared_ptr<BRNode>& input);
};
