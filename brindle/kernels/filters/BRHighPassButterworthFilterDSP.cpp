/*
 * Creates the Butterworth high-pass kernel, passing the channel count and sample rate straight on.
 */
#include "brindle/kernels/filters/BRHighPassButterworthFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createHighPassButterworthFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRHighPassButterworthFilterDSP>(channelCount, sampleRate);
}
