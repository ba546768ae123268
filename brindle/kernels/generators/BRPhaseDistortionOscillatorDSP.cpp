#include "brindle/kernels/generators/BRPhaseDistortionOscillatorDSP.hpp"

#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"

void BRPhaseDistortionOscillatorDSP::setUpModule() {
    stop();
    destroyShapers();
    sp_pdhalf_create(&distortion_);
    sp_tabread_init(sp, module, waveform.bind(), 1);
    // The table holds one cycle: reading past its last point leads back to its first.
    module->wrap = 1.0f;
    sp_phasor_create(&phasor_);
    sp_pdhalf_init(sp, distortion_);
    sp_phasor_init(sp, phasor_, 0.0f);
    phasor_->freq = 440.0f;
    distortion_->amount = 0.0f;
}

void BRPhaseDistortionOscillatorDSP::deinit() {
    destroyModule();
    destroyShapers();
}

void BRPhaseDistortionOscillatorDSP::destroyShapers() {
    if (phasor_) sp_phasor_destroy(&phasor_);
    if (distortion_) sp_pdhalf_destroy(&distortion_);
}

float BRPhaseDistortionOscillatorDSP::frame(const float* v) {
    if (!phasor_ || !distortion_) return 0.0f;
    phasor_->freq = std::fmaf(v[0], v[4], v[3]);
    distortion_->amount = v[2];
    float phase = 0.0f, bent = 0.0f, value = 0.0f;
    sp_phasor_compute(sp, phasor_, nullptr, &phase);
    sp_pdhalf_compute(sp, distortion_, &phase, &bent);
    module->index = bent;
    sp_tabread_compute(sp, module, nullptr, &value);
    return v[1] * value;
}

BRDSPBase* createPhaseDistortionOscillatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPhaseDistortionOscillatorDSP>(channelCount, sampleRate);
}
