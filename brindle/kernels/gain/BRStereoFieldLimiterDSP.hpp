#pragma once
// Narrows the stereo image: each channel takes amount / 2 of the other, so an amount of 1 gives
// both channels the mono sum / 2 and 0 leaves them apart. Parameters: 0 amount (1), taken as it
// comes and applied within 0 … 2 (2 swaps the channels); 1 rampDuration. A mono stream and channels past the second pass unchanged.
#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"

class BRStereoFieldLimiterDSP : public BRRampedDSP<BRDSPBase> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(1.0f),  // amount
    };

    BRStereoFieldLimiterDSP() : BRRampedDSP(kParameters) {}
    void process(std::uint32_t frames, std::uint32_t offset) override;
};

// Stores the channel count and sample rate; the unit's `init` stores them again.
extern "C" BRDSPBase* createStereoFieldLimiterDSP(int channelCount, double sampleRate);
