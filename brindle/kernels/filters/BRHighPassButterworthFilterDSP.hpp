/*
 * Attenuates what lies below a cut-off by handing one ranged parameter to an sp_buthp module.
 */
#pragma once
// Second-order Butterworth high-pass.
// Parameters: 0 cutoffFrequency 12…20000 (500); 1 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRHighPassButterworthFilterDSP : public BRKitModuleDSP<BRHighPassButterworthFilterDSP, sp_buthp, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 500.0f},  // cutoffFrequency
    };
    BRHighPassButterworthFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_buthp& m, const float* v) {
        // The cut-off is where a Butterworth response is about 3 dB down, not where the
        // attenuation starts.
        m.freq = v[0];
    }
};

extern "C" BRDSPBase* createHighPassButterworthFilterDSP(int channelCount, double sampleRate);
