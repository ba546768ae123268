/*
 * Makes a formant filter kernel by way of the shared factory template.
 */
#include "brindle/kernels/resonant/BRFormantFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createFormantFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRFormantFilterDSP>(channelCount, sampleRate);
}
