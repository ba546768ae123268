/*
 * Feeds cutoff and resonance to an sp_moogladder module.
 */
#pragma once
// Four-pole ladder low-pass.
// Parameters: 0 cutoffFrequency 12…22050 (1000); 1 resonance 0…2 (0.5); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRMoogLadderDSP : public BRKitModuleDSP<BRMoogLadderDSP, sp_moogladder, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 22050.0f, 1000.0f},  // cutoffFrequency
        {0.0f, 2.0f, 0.5f},  // resonance
    };
    BRMoogLadderDSP() : BRKitModuleDSP(kParameters) {}
    // v[0] and v[1] match the first and second rows of kParameters, 1000 and 0.5 by default, so
    // both places must change together.
    static void apply(sp_moogladder& m, const float* v) {
        m.freq = v[0];
        m.res = v[1];
    }
};

extern "C" BRDSPBase* createMoogLadderDSP(int channelCount, double sampleRate);
