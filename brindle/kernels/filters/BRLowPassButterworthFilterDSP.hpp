/*
 * Attenuates what lies above a cut-off by handing one ranged parameter to an sp_butlp module.
 */
#pragma once
// Second-order Butterworth low-pass.
// Parameters: 0 cutoffFrequency 12…20000 (1000); 1 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRLowPassButterworthFilterDSP : public BRKitModuleDSP<BRLowPassButterworthFilterDSP, sp_butlp, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // cutoffFrequency
    };
    BRLowPassButterworthFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_butlp& m, const float* v) {
        // The cut-off is where a Butterworth response is about 3 dB down, not where the
        // attenuation starts.
        m.freq = v[0];
    }
};

extern "C" BRDSPBase* createLowPassButterworthFilterDSP(int channelCount, double sampleRate);
