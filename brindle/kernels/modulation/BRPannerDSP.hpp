#pragma once
// Stereo panner, −1 left, 0 centre, 1 right; the panning law is the module's.
// Parameters: 0 pan 0 (unbounded); 1 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRPannerDSP : public BRKitModuleDSP<BRPannerDSP, sp_panst, BRModuleLayout::stereo> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(0.0f),  // pan
    };
    BRPannerDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_panst& m, const float* v) {
        m.pan = v[0];
    }
};

extern "C" BRDSPBase* createPannerDSP(int channelCount, double sampleRate);
