/*
 * Creates the first-order high-pass kernel for a channel count and sample rate.
 */
#include "brindle/kernels/filters/BRToneComplementFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createToneComplementFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRToneComplementFilterDSP>(channelCount, sampleRate);
}
