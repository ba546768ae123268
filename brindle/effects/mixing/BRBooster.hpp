#pragma once
// Separate left and right gains (channel 0 left, every further channel right), reached over
// ramps shaped by `rampType`; not clamped. `gain` sets both and keeps `leftGain` and `rightGain`
// in step with it; `dB` is `gain` in decibels. Unlike other kernel-backed nodes the booster gives
// its kernel its ramp length and curve at creation.
#include "brindle/effects/BRKernelNode.hpp"
#include "brindle/internals/BRSettings.hpp"

class BRBooster;

class BRBoosterAudioUnit : public BRKernelAudioUnit<BRBooster> {
public:
    static constexpr AUParameterAddress kRampTypeAddress = 3;
    using BRKernelAudioUnit::BRKernelAudioUnit;

    BRSettings::RampType rampType() const { return rampType_; }
    // Sent to the kernel on every assignment.
    void setRampType(BRSettings::RampType type);

private:
    BRSettings::RampType rampType_ = BRSettings::RampType::linear;
};

class BRBooster : public BRKernelEffect<BRBooster, BRBoosterAudioUnit> {
public:
    static constexpr const char* typeName = "Booster";

    static std::shared_ptr<BRBooster> create(const std::shared_ptr<BRNode>& input = nullptr, double gain = 1);

    double gain() const { return gain_; }
    void setGain(double gain);
    double leftGain() const { return value(0); }
    void setLeftGain(double v) { setValue(0, v); }
    double rightGain() const { return value(1); }
    void setRightGain(double v) { setValue(1, v); }
    std::shared_ptr<AUParameter> leftGainParameter() const { return parameter(0); }
    std::shared_ptr<AUParameter> rightGainParameter() const { return parameter(1); }
    double dB() const;
    void setDB(double decibels);
    BRSettings::RampType rampType() const { return rampType_; }
    // Sent on every assignment.
    void setRampType(BRSettings::RampType type);

    BRBooster(Key, double gain) : BRKernelEffect({gain, gain}), gain_(gain) {}

protected:
    void pushInitialValues() override;

private:
    BRSettings::RampType rampType_ = BRSettings::RampType::linear;
    double gain_;
};
