/*
 * Returns the white noise module's sample, with its amplitude taken from the parameter on each
 * frame; the 1.0 from set-up lasts only until the first one.
 */
#include "brindle/kernels/generators/BRWhiteNoiseDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRWhiteNoiseDSP::setUpModule() {
    sp_noise_init(sp, module);
    module->amp = 1.0f;
}

float BRWhiteNoiseDSP::frame(const float* v) {
    module->amp = v[0];
    float out = 0.0f;
    sp_noise_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createWhiteNoiseDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRWhiteNoiseDSP>(channelCount, sampleRate);
}
