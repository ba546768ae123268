/*
 * Creates the DC-blocking kernel for a channel count and sample rate.
 */
#include "brindle/kernels/filters/BRDCBlockDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createDCBlockDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRDCBlockDSP>(channelCount, sampleRate);
}
