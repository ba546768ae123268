/*
 * Adapts Soundpipe's sp_tbvcf to the shared module kernel, which takes the parameter table and
 * relies on apply to fill a module's fields.
 */
#pragma once
// TB-303 style low-pass.
// Parameters: 0 cutoffFrequency 12…20000 (500); 1 resonance 0…2 (0.5); 2 distortion 0…4 (2); 3 resonanceAsymmetry 0…1 (0.5); 4 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRRolandTB303FilterDSP : public BRKitModuleDSP<BRRolandTB303FilterDSP, sp_tbvcf, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 500.0f},  // cutoffFrequency
        {0.0f, 2.0f, 0.5f},  // resonance
        {0.0f, 4.0f, 2.0f},  // distortion
        {0.0f, 1.0f, 0.5f},  // resonanceAsymmetry
    };
    BRRolandTB303FilterDSP() : BRKitModuleDSP(kParameters) {}
    // The indices follow the rows of kParameters, so v[2] is the distortion; if a row moves, its
    // index here must move with it.
    static void apply(sp_tbvcf& m, const float* v) {
        m.fco = v[0];
        m.res = v[1];
        m.dist = v[2];
        m.asym = v[3];
    }
};

extern "C" BRDSPBase* createRolandTB303FilterDSP(int channelCount, double sampleRate);
