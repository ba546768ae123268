/*
 * Creates the tanh distortion kernel; its C linkage comes from the header's declaration.
 */
#include "brindle/kernels/dynamics/BRTanhDistortionDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createTanhDistortionDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRTanhDistortionDSP>(channelCount, sampleRate);
}
