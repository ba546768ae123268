/*
 * Builds the modal resonance kernel with the factory template, exported with C linkage.
 */
#include "brindle/kernels/resonant/BRModalResonanceFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createModalResonanceFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRModalResonanceFilterDSP>(channelCount, sampleRate);
}
