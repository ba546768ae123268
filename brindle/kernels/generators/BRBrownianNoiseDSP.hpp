#pragma once
// Brownian noise kernel: the module has no amplitude, so the kernel multiplies its samples by it.
// Plays from its creation (its `init` leaves the started flag alone); every channel carries the
// same sample. Parameters: 0 amplitude 0…1 (1); 1 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"

class BRBrownianNoiseDSP : public BRKitGeneratorDSP<BRBrownianNoiseDSP, sp_brown> {
public:
    static constexpr BRKernelParameter kParameters[] = {{0, 1, 1}};

    BRBrownianNoiseDSP() : BRKitGeneratorDSP(kParameters) {}

    void setUpModule();
    float frame(const float* v);
};

extern "C" BRDSPBase* createBrownianNoiseDSP(int channelCount, double sampleRate);
