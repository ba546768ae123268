/*
 * Creates the Butterworth band-pass kernel, passing the channel count and sample rate straight on.
 */
#include "brindle/kernels/filters/BRBandPassButterworthFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createBandPassButterworthFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRBandPassButterworthFilterDSP>(channelCount, sampleRate);
}
