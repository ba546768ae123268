#pragma once
// What every kernel factory does: construct the kernel and run its `init` with the unit's
// channel count and sample rate.
#include "brindle/internals/BRDSPBase.hpp"

template <class Kernel>
BRDSPBase* BRCreateKernel(int channelCount, double sampleRate) {
    auto* kernel = new Kernel;
    kernel->init(channelCount, sampleRate);
    return kernel;
}
