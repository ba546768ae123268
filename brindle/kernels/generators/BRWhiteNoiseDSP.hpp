#pragma once
// White noise kernel: the module's samples, scaled in the module by `amplitude`.
// Plays from its creation (its `init` leaves the started flag alone); every channel carries the
// same sample. Parameters: 0 amplitude 0…1 (1); 1 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"

class BRWhiteNoiseDSP : public BRKitGeneratorDSP<BRWhiteNoiseDSP, sp_noise> {
public:
    static constexpr BRKernelParameter kParameters[] = {{0, 1, 1}};

    BRWhiteNoiseDSP() : BRKitGeneratorDSP(kParameters) {}

    void setUpModule();
    float frame(const float* v);
};

extern "C" BRDSPBase* createWhiteNoiseDSP(int channelCount, double sampleRate);
