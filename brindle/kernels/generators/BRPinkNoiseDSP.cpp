/*
 * Returns the pink noise module's sample with the amplitude refreshed on each frame; set-up does
 * not touch the started flag, so it never stops the kernel.
 */
#include "brindle/kernels/generators/BRPinkNoiseDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRPinkNoiseDSP::setUpModule() {
    sp_pinknoise_init(sp, module);
    module->amp = 1.0f;
}

float BRPinkNoiseDSP::frame(const float* v) {
    module->amp = v[0];
    float out = 0.0f;
    sp_pinknoise_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createPinkNoiseDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPinkNoiseDSP>(channelCount, sampleRate);
}
