/*
 * Creates the low-shelf equaliser kernel, passing the channel count and sample rate straight on.
 */
#include "brindle/kernels/filters/BRLowShelfParametricEqualizerFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createLowShelfParametricEqualizerFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRLowShelfParametricEqualizerFilterDSP>(channelCount, sampleRate);
}
