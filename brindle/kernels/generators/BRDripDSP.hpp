#pragma once
// Water drip kernel. `trigger()` strikes once, at the first frame the kernel computes after it; a
// trigger sent while stopped waits for `start`. Plays from its creation.
// Parameters: 0 intensity 0…100 (10), 1 dampingFactor 0…2 (0.2), 2 energyReturn 0…100 (0),
// 3 mainResonantFrequency 0…22000 (450), 4 firstResonantFrequency 0…22000 (600),
// 5 secondResonantFrequency 0…22000 (750), 6 amplitude 0…1 (0.3); 7 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRStruckGenerator.hpp"

class BRDripDSP : public BRKitGeneratorDSP<BRDripDSP, sp_drip> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0, 100, 10}, {0, 2, 0.2f}, {0, 100, 0}, {0, 22000, 450}, {0, 22000, 600}, {0, 22000, 750}, {0, 1, 0.3f},
    };

    BRDripDSP() : BRKitGeneratorDSP(kParameters) {}

    void trigger() override { strike_.strike(); }
    bool triggerPending() const { return strike_.pending(); }

    void setUpModule();
    float frame(const float* v);

private:
    BRStruckGenerator strike_;
};

extern "C" BRDSPBase* createDripDSP(int channelCount, double sampleRate);
