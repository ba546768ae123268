/*
 * Supplies the factory that makes the Costello reverb kernel through BRCreateKernel.
 */
#include "brindle/kernels/reverbs/BRCostelloReverbDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createCostelloReverbDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRCostelloReverbDSP>(channelCount, sampleRate);
}
