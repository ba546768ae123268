/*
 * Attenuates high frequencies gently by handing one ranged parameter to an sp_tone module.
 */
#pragma once
// First-order low-pass.
// Parameters: 0 halfPowerPoint 12…20000 (1000); 1 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRToneFilterDSP : public BRKitModuleDSP<BRToneFilterDSP, sp_tone, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // halfPowerPoint
    };
    BRToneFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_tone& m, const float* v) {
        // hp takes the half-power point, where the gain is about −3 dB; it does not mean high-pass
        // here.
        m.hp = v[0];
    }
};

extern "C" BRDSPBase* createToneFilterDSP(int channelCount, double sampleRate);
