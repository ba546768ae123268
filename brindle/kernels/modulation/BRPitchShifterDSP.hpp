/*
 * Ties a three-row parameter table to the fields of an sp_pshift module.
 */
#pragma once
// Delay-line pitch shifter.
// Parameters: 0 shift -24…24 (0); 1 windowSize 0…10000 (1024); 2 crossfade 0…10000 (512); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRPitchShifterDSP : public BRKitModuleDSP<BRPitchShifterDSP, sp_pshift, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {-24.0f, 24.0f, 0.0f},  // shift
        {0.0f, 10000.0f, 1024.0f},  // windowSize
        {0.0f, 10000.0f, 512.0f},  // crossfade
    };
    BRPitchShifterDSP() : BRKitModuleDSP(kParameters) {}
    // Reads v by row of kParameters, so a row moved there must move here too; the defaults give
    // shift 0, window 1024 and xfade 512.
    static void apply(sp_pshift& m, const float* v) {
        m.shift = v[0];
        m.window = v[1];
        m.xfade = v[2];
    }
};

extern "C" BRDSPBase* createPitchShifterDSP(int channelCount, double sampleRate);
