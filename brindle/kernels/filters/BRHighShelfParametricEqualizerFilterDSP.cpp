/*
 * Creates the high-shelf equaliser kernel, passing the channel count and sample rate straight on.
 */
#include "brindle/kernels/filters/BRHighShelfParametricEqualizerFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createHighShelfParametricEqualizerFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRHighShelfParametricEqualizerFilterDSP>(channelCount, sampleRate);
}
