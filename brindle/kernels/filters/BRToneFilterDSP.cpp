/*
 * Creates the first-order low-pass kernel for the given channels and rate.
 */
#include "brindle/kernels/filters/BRToneFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createToneFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRToneFilterDSP>(channelCount, sampleRate);
}
