#pragma once
// Envelope-driven wah; the module takes the mix in percent.
// Parameters: 0 wah 0…1 (0); 1 mix 0…1 (1); 2 amplitude 0…1 (0.1); 3 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRAutoWahDSP : public BRKitModuleDSP<BRAutoWahDSP, sp_autowah, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 1.0f, 0.0f},  // wah
        {0.0f, 1.0f, 1.0f},  // mix
        {0.0f, 1.0f, 0.1f},  // amplitude
    };
    BRAutoWahDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_autowah& m, const float* v) {
        m.wah = v[0];
        m.mix = v[1] * 100.0f;
        m.level = v[2];
    }
};

extern "C" BRDSPBase* createAutoWahDSP(int channelCount, double sampleRate);
