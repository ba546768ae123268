/*
 * Runs a band-limited pulse module sample by sample: set-up stops the kernel and presets the
 * module, then each frame overwrites frequency, amplitude and width.
 */
#include "brindle/kernels/generators/BRPWMOscillatorDSP.hpp"

#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"

void BRPWMOscillatorDSP::setUpModule() {
    stop();
    sp_blsquare_init(sp, module);
    module->freq = 440.0f;
    module->amp = 1.0f;
    module->width = 0.5f;
}

float BRPWMOscillatorDSP::frame(const float* v) {
    // Rounded once: 440 with multiplier 2 and offset 3 gives 883.
    module->freq = std::fmaf(v[0], v[4], v[3]);
    module->amp = v[1];
    module->width = v[2];
    float out = 0.0f;
    sp_blsquare_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createPWMOscillatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPWMOscillatorDSP>(channelCount, sampleRate);
}
