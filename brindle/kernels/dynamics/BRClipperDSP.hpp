#pragma once
// Clips the signal at a limit.
// Parameters: 0 limit 0…1 (1); 1 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRClipperDSP : public BRKitModuleDSP<BRClipperDSP, sp_clip, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 1.0f, 1.0f},  // limit
    };
    BRClipperDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_clip& m, const float* v) {
        m.lim = v[0];
    }
};

extern "C" BRDSPBase* createClipperDSP(int channelCount, double sampleRate);
