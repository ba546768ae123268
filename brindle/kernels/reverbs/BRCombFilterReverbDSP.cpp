/*
 * Supplies the factory that makes the comb-filter reverb kernel through BRCreateKernel.
 */
#include "brindle/kernels/reverbs/BRCombFilterReverbDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createCombFilterReverbDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRCombFilterReverbDSP>(channelCount, sampleRate);
}
