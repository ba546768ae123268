/*
 * Passes a band around a centre frequency by feeding an sp_butbp module its centre and width.
 */
#pragma once
// Butterworth band-pass.
// Parameters: 0 centerFrequency 12…20000 (2000); 1 bandwidth 0…20000 (100); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRBandPassButterworthFilterDSP : public BRKitModuleDSP<BRBandPassButterworthFilterDSP, sp_butbp, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 2000.0f},  // centerFrequency
        {0.0f, 20000.0f, 100.0f},  // bandwidth
    };
    BRBandPassButterworthFilterDSP() : BRKitModuleDSP(kParameters) {}
    // v uses the order of kParameters: values 2000 and 200 set freq to 2000 and bw to 200.
    static void apply(sp_butbp& m, const float* v) {
        m.freq = v[0];
        m.bw = v[1];
    }
};

extern "C" BRDSPBase* createBandPassButterworthFilterDSP(int channelCount, double sampleRate);
