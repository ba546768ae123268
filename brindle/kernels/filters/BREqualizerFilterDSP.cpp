/*
 * Creates the band equaliser kernel; its C linkage comes from the header's declaration.
 */
#include "brindle/kernels/filters/BREqualizerFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createEqualizerFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BREqualizerFilterDSP>(channelCount, sampleRate);
}
