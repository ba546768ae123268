/*
 * Maps three ramped parameters onto the fields of an sp_fofilt module.
 */
#pragma once
// Formant filter.
// Parameters: 0 centerFrequency 12…20000 (1000); 1 attackDuration 0…0.1 (0.007); 2 decayDuration 0…0.1 (0.04); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRFormantFilterDSP : public BRKitModuleDSP<BRFormantFilterDSP, sp_fofilt, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // centerFrequency
        {0.0f, 0.1f, 0.007f},  // attackDuration
        {0.0f, 0.1f, 0.04f},  // decayDuration
    };
    BRFormantFilterDSP() : BRKitModuleDSP(kParameters) {}
    // The indices follow the row order of kParameters: with the defaults, freq gets 1000, atk
    // 0.007 and dec 0.04. A new row needs its own assignment here to reach the module.
    static void apply(sp_fofilt& m, const float* v) {
        m.freq = v[0];
        m.atk = v[1];
        m.dec = v[2];
    }
};

extern "C" BRDSPBase* createFormantFilterDSP(int channelCount, double sampleRate);
