/*
 * Creates the Butterworth band-reject kernel, passing the channel count and sample rate straight
 * on.
 */
#include "brindle/kernels/filters/BRBandRejectButterworthFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createBandRejectButterworthFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRBandRejectButterworthFilterDSP>(channelCount, sampleRate);
}
