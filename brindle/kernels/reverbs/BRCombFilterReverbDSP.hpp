#pragma once
// Comb-filter reverb.
// Parameters: 0 reverbDuration in seconds, taken as it comes (1.0); 1 rampDuration. The loop
// duration (default 0.1 s) comes through `initializeConstant` and reaches the modules at the next
// `init`.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRCombFilterReverbDSP : public BRKitModuleDSP<BRCombFilterReverbDSP, sp_comb, BRModuleLayout::mono> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(1.0f),  // reverbDuration
    };
    BRCombFilterReverbDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_comb& m, const float* v) { m.revtime = v[0]; }
    void initModule(sp_comb* m) { BRModuleOps<sp_comb>::init(sp, m, loopDuration); }
    void initializeConstant(float seconds) override { loopDuration = seconds; }

    float loopDuration = 0.1f;
};

extern "C" BRDSPBase* createCombFilterReverbDSP(int channelCount, double sampleRate);
