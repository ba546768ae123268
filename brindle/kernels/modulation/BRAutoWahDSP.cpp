/*
 * Builds the auto-wah kernel through the shared factory template, under C linkage.
 */
#include "brindle/kernels/modulation/BRAutoWahDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createAutoWahDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRAutoWahDSP>(channelCount, sampleRate);
}
