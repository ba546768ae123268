/*
 * Creates the Korg-style low-pass kernel for the given channel count and rate.
 */
#include "brindle/kernels/resonant/BRKorgLowPassFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createKorgLowPassFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRKorgLowPassFilterDSP>(channelCount, sampleRate);
}
