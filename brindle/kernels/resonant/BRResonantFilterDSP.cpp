/*
 * Has the factory template build a resonant filter kernel from both arguments.
 */
#include "brindle/kernels/resonant/BRResonantFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createResonantFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRResonantFilterDSP>(channelCount, sampleRate);
}
