/*
 * Creates the pitch shifter kernel; C linkage comes from the declaration in the header.
 */
#include "brindle/kernels/modulation/BRPitchShifterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createPitchShifterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPitchShifterDSP>(channelCount, sampleRate);
}
