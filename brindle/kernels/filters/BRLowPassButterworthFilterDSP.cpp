/*
 * Creates the Butterworth low-pass kernel, passing the channel count and sample rate straight on.
 */
#include "brindle/kernels/filters/BRLowPassButterworthFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createLowPassButterworthFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRLowPassButterworthFilterDSP>(channelCount, sampleRate);
}
