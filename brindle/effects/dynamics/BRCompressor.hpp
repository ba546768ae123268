/*
 * Exposes five stored settings and three live meters of the dynamics unit. Settings are addressed
 * by their row in the table, meters by the unit's own parameter id.
 */
#pragma once
// The platform's dynamics processor as a compressor, in the mixer shape.
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

class BRCompressor : public BRMixerShapedEffect {
public:
    static const AudioComponentDescription& ComponentDescription();

    // Arguments skip the clamp that setters apply: a threshold of 50 given here is stored and sent
    // as 50, while `setThreshold(50)` stores 20.
    static std::shared_ptr<BRCompressor> create(const std::shared_ptr<BRNode>& input = nullptr, double threshold = -20, double headRoom = 5, double attackDuration = 0.001, double releaseDuration = 0.05, double masterGain = 0);

    // Returns the node's stored copy and does not ask the unit, unlike the meters below.
    double threshold() const { return value(0); }
    void setThreshold(double v) { setValue(0, v); }
    double headRoom() const { return value(1); }
    void setHeadRoom(double v) { setValue(1, v); }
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

    // `values` must follow the table's order: threshold, head room, attack, release, master gain.
    BRCompressor(std::vector<double> values, const std::shared_ptr<BRNode>& input);
};
