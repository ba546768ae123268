/*
 * Builds a Rhodes piano kernel through the shared factory, returned as its base.
 */
#include "brindle/kernels/stk/BRRhodesPianoDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createRhodesPianoDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRRhodesPianoDSP>(channelCount, sampleRate);
}
