/*
 * Creates the bit-crusher kernel; the header's declaration gives the factory C linkage.
 */
#include "brindle/kernels/dynamics/BRBitCrusherDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createBitCrusherDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRBitCrusherDSP>(channelCount, sampleRate);
}
