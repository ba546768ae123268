/*
 * Loads the bar module with the ramp values each frame, then computes with a strike input of 1 if
 * a trigger was pending and 0 otherwise.
 */
#include "brindle/kernels/generators/BRMetalBarDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

namespace {
void apply(sp_bar& m, const float* v) {
    m.bcL = v[0];
    m.bcR = v[1];
    m.T30 = v[2];
    m.scan = v[3];
    m.pos = v[4];
    m.vel = v[5];
    m.wid = v[6];
}
}  // namespace

void BRMetalBarDSP::setUpModule() {
    sp_bar_init(sp, module, 3.0f, 0.0001f);
    // The defaults go in here, not the current ramp values; the first frame() overwrites them.
    float defaults[BRRampedParameters<>::kCapacity];
    parameters.defaults(defaults);
    apply(*module, defaults);
}

float BRMetalBarDSP::frame(const float* v) {
    apply(*module, v);
    float strike = strike_.take() ? 1.0f : 0.0f, out = 0.0f;
    sp_bar_compute(sp, module, &strike, &out);
    return out;
}

BRDSPBase* createMetalBarDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRMetalBarDSP>(channelCount, sampleRate);
}
