/*
 * Binds the node's table at init and rewrites the module's five inputs from the ramp values before
 * computing each frame.
 */
#include "brindle/kernels/generators/BRFMOscillatorDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRFMOscillatorDSP::setUpModule() {
    stop();
    // bind() may free the table bound before, which is possible here because init has already
    // destroyed the module that read it.
    sp_fosc_init(sp, module, waveform.bind());
    float defaults[BRRampedParameters<>::kCapacity];
    parameters.defaults(defaults);
    module->freq = defaults[0];
    module->car = defaults[1];
    module->mod = defaults[2];
    module->indx = defaults[3];
    module->amp = defaults[4];
}

float BRFMOscillatorDSP::frame(const float* v) {
    module->freq = v[0];
    module->car = v[1];
    module->mod = v[2];
    module->indx = v[3];
    module->amp = v[4];
    float out = 0.0f;
    sp_fosc_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createFMOscillatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRFMOscillatorDSP>(channelCount, sampleRate);
}
