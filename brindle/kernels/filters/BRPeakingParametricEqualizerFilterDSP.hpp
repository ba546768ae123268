/*
 * Raises or lowers a band around a centre frequency with an sp_pareq module fixed in its peaking
 * mode.
 */
#pragma once
// Peaking equaliser (mode 0).
// Parameters: 0 centerFrequency 12…20000 (1000); 1 gain 0…10 (1); 2 q 0…2 (0.707); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRPeakingParametricEqualizerFilterDSP : public BRKitModuleDSP<BRPeakingParametricEqualizerFilterDSP, sp_pareq, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // centerFrequency
        {0.0f, 10.0f, 1.0f},  // gain
        {0.0f, 2.0f, 0.707f},  // q
    };
    BRPeakingParametricEqualizerFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_pareq& m, const float* v) {
        m.fc = v[0];
        // The gain is a linear factor, not decibels: 4 gives about 12.04 dB at the centre.
        m.v = v[1];
        m.q = v[2];
        // The low-shelf kernel uses the same module type with mode 1.
        m.mode = 0;
    }
};

extern "C" BRDSPBase* createPeakingParametricEqualizerFilterDSP(int channelCount, double sampleRate);
