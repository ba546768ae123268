/*
 * Adapts Soundpipe's sp_streson to the shared module kernel through a two-row parameter table and
 * an apply that sets frequency and feedback gain.
 */
#pragma once
// String resonator.
// Parameters: 0 fundamentalFrequency 12…10000 (100); 1 feedback 0…1 (0.95); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRStringResonatorDSP : public BRKitModuleDSP<BRStringResonatorDSP, sp_streson, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 10000.0f, 100.0f},  // fundamentalFrequency
        {0.0f, 1.0f, 0.95f},  // feedback
    };
    BRStringResonatorDSP() : BRKitModuleDSP(kParameters) {}
    // v follows the row order of kParameters: with the defaults, freq becomes 100 and fdbgain
    // 0.95.
    static void apply(sp_streson& m, const float* v) {
        m.freq = v[0];
        m.fdbgain = v[1];
    }
};

extern "C" BRDSPBase* createStringResonatorDSP(int channelCount, double sampleRate);
