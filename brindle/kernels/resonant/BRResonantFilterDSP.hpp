/*
 * Adapts Soundpipe's sp_reson to the shared module kernel: the base gets the parameter table, and
 * apply copies the current values into a module.
 */
#pragma once
// Second-order resonator.
// Parameters: 0 frequency 100…20000 (4000); 1 bandwidth 0…10000 (1000); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRResonantFilterDSP : public BRKitModuleDSP<BRResonantFilterDSP, sp_reson, BRModuleLayout::mono> {
public:
    // Rows read minimum, maximum, default; a row's index is also its index in apply's v.
    static constexpr BRKernelParameter kParameters[] = {
        {100.0f, 20000.0f, 4000.0f},  // frequency
        {0.0f, 10000.0f, 1000.0f},  // bandwidth
    };
    BRResonantFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_reson& m, const float* v) {
        m.freq = v[0];
        m.bw = v[1];
    }
};

extern "C" BRDSPBase* createResonantFilterDSP(int channelCount, double sampleRate);
