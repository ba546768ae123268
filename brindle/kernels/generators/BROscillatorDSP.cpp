/*
 * Plays the bound table, setting its frequency and amplitude afresh before each sample.
 */
#include "brindle/kernels/generators/BROscillatorDSP.hpp"

#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"

void BROscillatorDSP::setUpModule() {
    // A started kernel goes quiet here, so the caller must call start() again after each init.
    stop();
    sp_osc_init(sp, module, waveform.bind(), 0.0f);
    module->freq = 440.0f;
    module->amp = 1.0f;
}

float BROscillatorDSP::frame(const float* v) {
    module->freq = std::fmaf(v[0], v[3], v[2]);
    module->amp = v[1];
    float out = 0.0f;
    sp_osc_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createOscillatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BROscillatorDSP>(channelCount, sampleRate);
}
