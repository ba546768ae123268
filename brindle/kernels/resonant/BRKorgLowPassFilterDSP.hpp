#pragma once
// Korg 35 style low-pass; the module's cut-off sits 0.0001 Hz below the parameter.
// Parameters: 0 cutoffFrequency 0…22050 (1000); 1 resonance 0…2 (1); 2 saturation 0…10 (0); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRKorgLowPassFilterDSP : public BRKitModuleDSP<BRKorgLowPassFilterDSP, sp_wpkorg35, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 22050.0f, 1000.0f},  // cutoffFrequency
        {0.0f, 2.0f, 1.0f},  // resonance
        {0.0f, 10.0f, 0.0f},  // saturation
    };
    BRKorgLowPassFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_wpkorg35& m, const float* v) {
        m.cutoff = static_cast<float>(static_cast<double>(v[0]) - 0.0001);
        m.res = v[1];
        m.saturation = v[2];
    }
};

extern "C" BRDSPBase* createKorgLowPassFilterDSP(int channelCount, double sampleRate);
