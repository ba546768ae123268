/*
 * Supplies the factory that makes the flat-response reverb kernel through BRCreateKernel.
 */
#include "brindle/kernels/reverbs/BRFlatFrequencyResponseReverbDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createFlatFrequencyResponseReverbDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRFlatFrequencyResponseReverbDSP>(channelCount, sampleRate);
}
