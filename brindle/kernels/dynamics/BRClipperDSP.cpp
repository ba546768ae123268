/*
 * Creates the clipper kernel for a channel count and sample rate.
 */
#include "brindle/kernels/dynamics/BRClipperDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createClipperDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRClipperDSP>(channelCount, sampleRate);
}
