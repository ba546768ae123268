#pragma once
// `DSPKernel` with the channel count and sample rate taken from the framework settings when it is
// made. `init` stores the channel count only; the rate stays the one of construction.
#include <cstdint>

#include "brindle/internals/DSPKernel.hpp"

class BRDSPKernel : public DSPKernel {
public:
    BRDSPKernel();
    virtual void init(std::int32_t channelCount, double sampleRate);

    std::int32_t channels = 0;
    float sampleRate = 0;
};
