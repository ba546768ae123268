#pragma once
// Booster: channel 0 times the left gain, every other channel times the right gain. Parameters:
// 0 leftGain (1), 1 rightGain (1), taken as they come; 2 rampDuration; 3 rampType, the curve
// of both ramps (0 linear, 1 power rising / sine falling, 2 sine rising / power falling,
// 3 raised cosine). While stopped the input passes and the ramps stand still.
#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"

// The booster's ramp: the share of the change at a point of the ramp follows the ramp type.
class BRBoosterRamp : public BRParameterRampBase {
public:
    void updateValue(std::int64_t sampleTime) override;
    // The share of the change at fraction x of the ramp (0 … 1).
    static double shape(std::int32_t type, bool rising, double x);
};

class BRBoosterDSP : public BRRampedDSP<BRDSPBase, BRBoosterRamp> {
public:
    static constexpr AUParameterAddress kRampTypeAddress = 3;
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(1.0f),  // leftGain
        BRUnboundedParameter(1.0f),  // rightGain
    };

    BRBoosterDSP() : BRRampedDSP(kParameters) {}
    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress address) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;
};

extern "C" BRDSPBase* createBoosterDSP(int channelCount, double sampleRate);
