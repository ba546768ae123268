/*
 * Supplies the factory that makes the three-pole low-pass kernel through BRCreateKernel.
 */
#include "brindle/kernels/resonant/BRThreePoleLowpassFilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createThreePoleLowpassFilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRThreePoleLowpassFilterDSP>(channelCount, sampleRate);
}
