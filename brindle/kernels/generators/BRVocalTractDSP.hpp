#pragma once
// Vocal tract kernel: a glottal source through a waveguide tract. Starts stopped (its `init` stops
// it) and waits for `start`. Values are taken as they come (no bounds; the module holds them to
// its ranges).
// Parameters: 0 frequency (160), 1 tonguePosition (0.5), 2 tongueDiameter (1), 3 tenseness (0.6),
// 4 nasality (0); 5 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"

class BRVocalTractDSP : public BRKitGeneratorDSP<BRVocalTractDSP, sp_vocwrapper> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(160), BRUnboundedParameter(0.5f), BRUnboundedParameter(1),
        BRUnboundedParameter(0.6f), BRUnboundedParameter(0),
    };

    BRVocalTractDSP() : BRKitGeneratorDSP(kParameters) {}

    void setUpModule();
    float frame(const float* v);
};

extern "C" BRDSPBase* createVocalTractDSP(int channelCount, double sampleRate);
