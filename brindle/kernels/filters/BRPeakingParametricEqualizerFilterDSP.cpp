/*
 * Creates the peaking equaliser kernel, passing the channel count and sample rate straight on.
 */
#include "brindle/kernels/filters/BRPeakingParametricEqualizerFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createPeakingParametricEqualizerFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPeakingParametricEqualizerFilterDSP>(channelCount, sampleRate);
}
