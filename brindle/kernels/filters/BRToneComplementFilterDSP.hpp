/*
 * Attenuates low frequencies gently by handing one ranged parameter to an sp_atone module.
 */
#pragma once
// First-order high-pass.
// Parameters: 0 halfPowerPoint 12…20000 (1000); 1 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRToneComplementFilterDSP : public BRKitModuleDSP<BRToneComplementFilterDSP, sp_atone, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // halfPowerPoint
    };
    BRToneComplementFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_atone& m, const float* v) {
        // hp takes the half-power point, the frequency in hertz at which the gain is about −3 dB.
        m.hp = v[0];
    }
};

extern "C" BRDSPBase* createToneComplementFilterDSP(int channelCount, double sampleRate);
