/*
 * Sings through a module whose five controls are rewritten before each sample, and leaves set-up
 * stopped.
 */
#include "brindle/kernels/generators/BRVocalTractDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

namespace {
void apply(sp_vocwrapper& m, const float* v) {
    m.freq = v[0];
    m.pos = v[1];
    m.diam = v[2];
    m.tenseness = v[3];
    m.nasal = v[4];
}
}  // namespace

void BRVocalTractDSP::setUpModule() {
    float defaults[BRRampedParameters<>::kCapacity];
    parameters.defaults(defaults);
    // The defaults are in place while init runs and written again afterwards, so they hold even
    // where init overwrites these fields.
    apply(*module, defaults);
    sp_vocwrapper_init(sp, module);
    apply(*module, defaults);
    stop();
}

float BRVocalTractDSP::frame(const float* v) {
    apply(*module, v);
    float out = 0.0f;
    sp_vocwrapper_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createVocalTractDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRVocalTractDSP>(channelCount, sampleRate);
}
