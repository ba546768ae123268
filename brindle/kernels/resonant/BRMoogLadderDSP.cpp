/*
 * Creates the ladder filter kernel through the factory template the other kernels use.
 */
#include "brindle/kernels/resonant/BRMoogLadderDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createMoogLadderDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRMoogLadderDSP>(channelCount, sampleRate);
}
