#pragma once
// All-pass reverb: a flat frequency response with a reverberation time.
// Parameters: 0 reverbDuration 0…10 s (0.5); 1 rampDuration. The loop duration (default 0.1 s)
// comes through `initializeConstant` and reaches the modules at the next `init`.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRFlatFrequencyResponseReverbDSP
    : public BRKitModuleDSP<BRFlatFrequencyResponseReverbDSP, sp_allpass, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 10.0f, 0.5f},  // reverbDuration
    };
    BRFlatFrequencyResponseReverbDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_allpass& m, const float* v) { m.revtime = v[0]; }
    void initModule(sp_allpass* m) { BRModuleOps<sp_allpass>::init(sp, m, loopDuration); }
    void initializeConstant(float seconds) override { loopDuration = seconds; }

    float loopDuration = 0.1f;
};

extern "C" BRDSPBase* createFlatFrequencyResponseReverbDSP(int channelCount, double sampleRate);
