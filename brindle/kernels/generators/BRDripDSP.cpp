/*
 * Copies seven ramp values into the drip module before each sample and feeds it a strike input
 * that is 1 on a struck frame.
 */
#include "brindle/kernels/generators/BRDripDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

namespace {
// The indices follow the order of kParameters, so a reordered table needs the same change here.
void apply(sp_drip& m, const float* v) {
    m.num_tubes = v[0];
    m.damp = v[1];
    m.shake_max = v[2];
    m.freq = v[3];
    m.freq1 = v[4];
    m.freq2 = v[5];
    m.amp = v[6];
}
}  // namespace

void BRDripDSP::setUpModule() {
    sp_drip_init(sp, module, 0.9f);
    float defaults[BRRampedParameters<>::kCapacity];
    parameters.defaults(defaults);
    apply(*module, defaults);
}

float BRDripDSP::frame(const float* v) {
    apply(*module, v);
    float strike = strike_.take() ? 1.0f : 0.0f, out = 0.0f;
    sp_drip_compute(sp, module, &strike, &out);
    return out;
}

BRDSPBase* createDripDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRDripDSP>(channelCount, sampleRate);
}
