/*
 * Equalises one band by giving an sp_eqfil module its centre, width and gain.
 */
#pragma once
// Band equaliser; the gain defaults to 10.
// Parameters: 0 centerFrequency 12…20000 (1000); 1 bandwidth 0…20000 (100); 2 gain 0…10 (10); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BREqualizerFilterDSP : public BRKitModuleDSP<BREqualizerFilterDSP, sp_eqfil, BRModuleLayout::mono> {
public:
    // The default gain is also the top of its range, so an untouched kernel runs at full gain.
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // centerFrequency
        {0.0f, 20000.0f, 100.0f},  // bandwidth
        {0.0f, 10.0f, 10.0f},  // gain
    };
    BREqualizerFilterDSP() : BRKitModuleDSP(kParameters) {}
    // v is indexed by row of kParameters, so both must keep the same order.
    static void apply(sp_eqfil& m, const float* v) {
        m.freq = v[0];
        m.bw = v[1];
        m.gain = v[2];
    }
};

extern "C" BRDSPBase* createEqualizerFilterDSP(int channelCount, double sampleRate);
