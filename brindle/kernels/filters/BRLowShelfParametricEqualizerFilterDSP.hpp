/*
 * Raises or lowers the range below a corner frequency with an sp_pareq module fixed in its
 * low-shelf mode.
 */
#pragma once
// Low-shelf equaliser (mode 1).
// Parameters: 0 cornerFrequency 12…20000 (1000); 1 gain 0…10 (1); 2 q 0…2 (0.707); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRLowShelfParametricEqualizerFilterDSP : public BRKitModuleDSP<BRLowShelfParametricEqualizerFilterDSP, sp_pareq, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {12.0f, 20000.0f, 1000.0f},  // cornerFrequency
        {0.0f, 10.0f, 1.0f},  // gain
        {0.0f, 2.0f, 0.707f},  // q
    };
    BRLowShelfParametricEqualizerFilterDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_pareq& m, const float* v) {
        m.fc = v[0];
        // The gain is a linear factor, not decibels: 1 leaves the level alone.
        m.v = v[1];
        m.q = v[2];
        // The peaking kernel uses the same module type, and only this value sets the two apart.
        m.mode = 1;
    }
};

extern "C" BRDSPBase* createLowShelfParametricEqualizerFilterDSP(int channelCount, double sampleRate);
