/*
 * Adapts Soundpipe's sp_revsc to the shared module kernel in its stereo layout, with feedback and
 * cutoff as the controls.
 */
#pragma once
// Eight-line feedback-delay reverb on channels 0 and 1.
// Parameters: 0 feedback 0…1 (0.6); 1 cutoffFrequency 12…20000 (4000); 2 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRCostelloReverbDSP : public BRKitModuleDSP<BRCostelloReverbDSP, sp_revsc, BRModuleLayout::stereo> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 1.0f, 0.6f},  // feedback
        {12.0f, 20000.0f, 4000.0f},  // cutoffFrequency
    };
    BRCostelloReverbDSP() : BRKitModuleDSP(kParameters) {}
    // v follows the row order of kParameters: v[0] is the feedback and v[1] the cutoff, so the
    // defaults give 0.6 and 4000.
    static void apply(sp_revsc& m, const float* v) {
        m.feedback = v[0];
        m.lpfreq = v[1];
    }
};

extern "C" BRDSPBase* createCostelloReverbDSP(int channelCount, double sampleRate);
