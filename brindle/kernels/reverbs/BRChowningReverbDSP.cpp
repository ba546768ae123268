/*
 * Supplies the factory that makes the Chowning reverb kernel through BRCreateKernel.
 */
#include "brindle/kernels/reverbs/BRChowningReverbDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createChowningReverbDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRChowningReverbDSP>(channelCount, sampleRate);
}
