/*
 * Adapts Soundpipe's sp_lpf18 to the shared module kernel, pairing a three-row parameter table
 * with the apply that writes those values into a module.
 */
#pragma once
// Three-pole low-pass; address 0 is the distortion.
// Parameters: 0 distortion 0…2 (0.5); 1 cutoffFrequency 12…20000 (1500); 2 resonance 0…2 (0.5); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRThreePoleLowpassFilterDSP : public BRKitModuleDSP<BRThreePoleLowpassFilterDSP, sp_lpf18, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 2.0f, 0.5f},  // distortion
        {12.0f, 20000.0f, 1500.0f},  // cutoffFrequency
        {0.0f, 2.0f, 0.5f},  // resonance
    };
    BRThreePoleLowpassFilterDSP() : BRKitModuleDSP(kParameters) {}
    // Distortion comes first here, while the TB-303 kernel starts with its cutoff, so the indices
    // cannot be carried over from one to the other.
    static void apply(sp_lpf18& m, const float* v) {
        m.dist = v[0];
        m.cutoff = v[1];
        m.res = v[2];
    }
};

extern "C" BRDSPBase* createThreePoleLowpassFilterDSP(int channelCount, double sampleRate);
