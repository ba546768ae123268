/*
 * Creates the panner kernel; the header's extern "C" declaration gives it C linkage.
 */
#include "brindle/kernels/modulation/BRPannerDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createPannerDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPannerDSP>(channelCount, sampleRate);
}
