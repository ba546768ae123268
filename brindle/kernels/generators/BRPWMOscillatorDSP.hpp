#pragma once
// Pulse-width-modulated oscillator kernel: a band-limited pulse at frequency *
// detuningMultiplier + detuningOffset (fused multiply-add). Values are taken as they come (no
// bounds; the module holds the width to 0…1). The pulse-width ramp starts at 0, not at the
// module's 0.5, so the module runs at width 0 (silent) until the node sets a width. `init` stops
// the kernel.
// Parameters: 0 frequency (440), 1 amplitude (1), 2 pulseWidth (0.5 at the module, 0 in the
// ramp), 3 detuningOffset (0), 4 detuningMultiplier (1); 5 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"

class BRPWMOscillatorDSP : public BRKitGeneratorDSP<BRPWMOscillatorDSP, sp_blsquare> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(440), BRUnboundedParameter(1), BRUnboundedParameter(0.5f),
        BRUnboundedParameter(0),   BRUnboundedParameter(1),
    };

    BRPWMOscillatorDSP() : BRKitGeneratorDSP(kParameters) {
        parameters.ramp(2).setUp(0.0f, BRRampedParameters<>::kDefaultRampDuration);
    }

    void setUpModule();
    float frame(const float* v);
};

extern "C" BRDSPBase* createPWMOscillatorDSP(int channelCount, double sampleRate);
