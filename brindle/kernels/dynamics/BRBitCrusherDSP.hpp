/*
 * Reduces a signal's bit depth and sample rate by handing two ranged parameters to an sp_bitcrush
 * module.
 */
#pragma once
// Bit-depth and sample-rate reduction.
// Parameters: 0 bitDepth 1…24 (8); 1 sampleRate 0…20000 (10000); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRBitCrusherDSP : public BRKitModuleDSP<BRBitCrusherDSP, sp_bitcrush, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {1.0f, 24.0f, 8.0f},  // bitDepth
        {0.0f, 20000.0f, 10000.0f},  // sampleRate
    };
    BRBitCrusherDSP() : BRKitModuleDSP(kParameters) {}
    // v follows the row order of kParameters, so rows and indices must change together.
    static void apply(sp_bitcrush& m, const float* v) {
        m.bitdepth = v[0];
        // This is the reduced rate of the effect, separate from the factory's sampleRate.
        m.srate = v[1];
    }
};

extern "C" BRDSPBase* createBitCrusherDSP(int channelCount, double sampleRate);
