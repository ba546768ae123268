#pragma once
// Metal bar kernel: a struck stiff bar. `trigger()` strikes once, at the first frame the kernel
// computes after it; a trigger sent while stopped waits for `start`. Plays from its creation.
// Parameters: 0 leftBoundaryCondition 1…3 (1), 1 rightBoundaryCondition 1…3 (1), 2 decayDuration
// 0…10 (3), 3 scanSpeed 0…100 (0.25), 4 position 0…1 (0.2), 5 strikeVelocity 0…1000 (500),
// 6 strikeWidth 0…1 (0.05); 7 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRStruckGenerator.hpp"

class BRMetalBarDSP : public BRKitGeneratorDSP<BRMetalBarDSP, sp_bar> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {1, 3, 1}, {1, 3, 1}, {0, 10, 3}, {0, 100, 0.25f}, {0, 1, 0.2f}, {0, 1000, 500}, {0, 1, 0.05f},
    };

    BRMetalBarDSP() : BRKitGeneratorDSP(kParameters) {}

    void trigger() override { strike_.strike(); }
    bool triggerPending() const { return strike_.pending(); }

    void setUpModule();
    float frame(const float* v);

private:
    BRStruckGenerator strike_;
};

extern "C" BRDSPBase* createMetalBarDSP(int channelCount, double sampleRate);
