/*
 * Binds a frequency and a quality factor to an sp_mode module.
 */
#pragma once
// Modal resonance.
// Parameters: 0 frequency 12…20000 (500); 1 qualityFactor 0…100 (50); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRModalResonanceFilterDSP : public BRKitModuleDSP<BRModalResonanceFilterDSP, sp_mode, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 500.0f},  // frequency
        {0.0f, 100.0f, 50.0f},  // qualityFactor
    };
    BRModalResonanceFilterDSP() : BRKitModuleDSP(kParameters) {}
    // Takes the values in kParameters order, so v[0] is 500 and v[1] is 50 at the defaults;
    // swapping the rows alone would cross them.
    static void apply(sp_mode& m, const float* v) {
        m.freq = v[0];
        m.q = v[1];
    }
};

extern "C" BRDSPBase* createModalResonanceFilterDSP(int channelCount, double sampleRate);
