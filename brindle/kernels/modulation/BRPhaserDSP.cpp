/*
 * Passes channel count and sample rate to the factory template for a phaser.
 */
#include "brindle/kernels/modulation/BRPhaserDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createPhaserDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPhaserDSP>(channelCount, sampleRate);
}
