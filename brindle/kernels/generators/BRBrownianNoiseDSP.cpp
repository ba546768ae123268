/*
 * Draws one sample per frame from the kit's Brownian noise module and scales it by the current
 * amplitude, v[0], once the module has computed.
 */
#include "brindle/kernels/generators/BRBrownianNoiseDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRBrownianNoiseDSP::setUpModule() {
    sp_brown_init(sp, module);
}

float BRBrownianNoiseDSP::frame(const float* v) {
    float out = 0.0f;
    sp_brown_compute(sp, module, nullptr, &out);
    return out * v[0];
}

BRDSPBase* createBrownianNoiseDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRBrownianNoiseDSP>(channelCount, sampleRate);
}
