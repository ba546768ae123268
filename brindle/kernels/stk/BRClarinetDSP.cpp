/*
 * Supplies the factory that makes the clarinet kernel through BRCreateKernel.
 */
#include "brindle/kernels/stk/BRClarinetDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createClarinetDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRClarinetDSP>(channelCount, sampleRate);
}
