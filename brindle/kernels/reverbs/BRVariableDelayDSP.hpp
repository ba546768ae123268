#pragma once
// Variable delay of up to 10 seconds with feedback.
// Parameters: 0 time 0…10 s (0); 1 feedback 0…1 (0); 2 rampDuration. `clear` empties both lines.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRVariableDelayDSP : public BRKitModuleDSP<BRVariableDelayDSP, sp_vdelay, BRModuleLayout::mono> {
public:
    static constexpr float kMaximumDelay = 10.0f;
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, kMaximumDelay, 0.0f},  // time
        {0.0f, 1.0f, 0.0f},           // feedback
    };
    BRVariableDelayDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_vdelay& m, const float* v) {
        m.del = v[0];
        m.feedback = v[1];
    }
    void initModule(sp_vdelay* m) { BRModuleOps<sp_vdelay>::init(sp, m, kMaximumDelay); }
    void clear() override {
        for (sp_vdelay* m : modules)
            if (m) sp_vdelay_reset(sp, m);
    }
};

extern "C" BRDSPBase* createVariableDelayDSP(int channelCount, double sampleRate);
