/*
 * Builds the STK tubular bell kernel through the shared `BRCreateKernel` template.
 */
#include "brindle/kernels/stk/BRTubularBellsDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createTubularBellsDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRTubularBellsDSP>(channelCount, sampleRate);
}
