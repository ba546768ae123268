/*
 * Supplies the factory that makes the string resonator kernel through BRCreateKernel.
 */
#include "brindle/kernels/resonant/BRStringResonatorDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createStringResonatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRStringResonatorDSP>(channelCount, sampleRate);
}
