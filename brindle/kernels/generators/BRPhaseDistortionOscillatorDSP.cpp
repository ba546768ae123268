/*
 * Makes each sample by passing a phasor through a bender into a table reader. The reader is the
 * base's module; the other two belong to this class and are destroyed apart from it.
 */
#include "brindle/kernels/generators/BRPhaseDistortionOscillatorDSP.hpp"

#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"
#include "brindle/kernels/generators/BRPhaseDistortionChain.hpp"

void BRPhaseDistortionOscillatorDSP::setUpModule() {
    stop();
    // A repeated set-up would otherwise lose the pair made by the one before.
    destroyShapers();
    sp_pdhalf_create(&distortion_);
    BRPhaseDistortionReaderInit(sp, module, waveform.bind());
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
    // Both pointers are null before the first set-up, so such a frame is silence.
    if (!phasor_ || !distortion_) return 0.0f;
    phasor_->freq = std::fmaf(v[0], v[4], v[3]);
    distortion_->amount = v[2];
    return v[1] * BRPhaseDistortionSample(sp, phasor_, distortion_, module);
}

BRDSPBase* createPhaseDistortionOscillatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPhaseDistortionOscillatorDSP>(channelCount, sampleRate);
}
