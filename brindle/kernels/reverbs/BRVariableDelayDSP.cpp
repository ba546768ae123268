/*
 * Supplies the factory that makes the variable delay kernel through BRCreateKernel.
 */
#include "brindle/kernels/reverbs/BRVariableDelayDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createVariableDelayDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRVariableDelayDSP>(channelCount, sampleRate);
}
