/*
 * Supplies the factory that makes the Zita reverb kernel through BRCreateKernel.
 */
#include "brindle/kernels/reverbs/BRZitaReverbDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createZitaReverbDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRZitaReverbDSP>(channelCount, sampleRate);
}
