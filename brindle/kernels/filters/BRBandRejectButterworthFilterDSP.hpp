/*
 * Cuts a band around a centre frequency by feeding an sp_butbr module its centre and width.
 */
#pragma once
// Butterworth band-reject.
// Parameters: 0 centerFrequency 12…20000 (3000); 1 bandwidth 0…20000 (2000); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRBandRejectButterworthFilterDSP : public BRKitModuleDSP<BRBandRejectButterworthFilterDSP, sp_butbr, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 3000.0f},  // centerFrequency
        {0.0f, 20000.0f, 2000.0f},  // bandwidth
    };
    BRBandRejectButterworthFilterDSP() : BRKitModuleDSP(kParameters) {}
    // v uses the order of kParameters: values 3000 and 400 set freq to 3000 and bw to 400.
    static void apply(sp_butbr& m, const float* v) {
        m.freq = v[0];
        m.bw = v[1];
    }
};

extern "C" BRDSPBase* createBandRejectButterworthFilterDSP(int channelCount, double sampleRate);
