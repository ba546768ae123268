#pragma once
// Removes the DC offset of every channel; no parameters, the module keeps its own settings.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRDCBlockDSP : public BRKitModuleDSP<BRDCBlockDSP, sp_dcblock, BRModuleLayout::mono> {
public:
    BRDCBlockDSP() : BRKitModuleDSP({}) {}
};

extern "C" BRDSPBase* createDCBlockDSP(int channelCount, double sampleRate);
