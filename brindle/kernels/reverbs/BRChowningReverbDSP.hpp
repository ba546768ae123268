#pragma once
// Chowning's reverb, channel 0 on one instance, the others on a second; no parameters.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRChowningReverbDSP : public BRKitModuleDSP<BRChowningReverbDSP, sp_jcrev, BRModuleLayout::mono> {
public:
    BRChowningReverbDSP() : BRKitModuleDSP({}) {}
};

extern "C" BRDSPBase* createChowningReverbDSP(int channelCount, double sampleRate);
