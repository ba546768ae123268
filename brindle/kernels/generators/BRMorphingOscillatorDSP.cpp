/*
 * Plays a blend of four tables, taking the tables themselves at reset and the frequency, amplitude
 * and position anew at each frame.
 */
#include "brindle/kernels/generators/BRMorphingOscillatorDSP.hpp"

#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"

void BRMorphingOscillatorDSP::reset() {
    if (!module) return;
    sp_ftbl* tables[kTables];
    // bind() may free the table the module was reading, so the init below must follow before
    // another frame is computed.
    for (std::uint32_t i = 0; i < kTables; ++i) tables[i] = waveforms[i].bind();
    sp_oscmorph_init(sp, module, tables, static_cast<int>(kTables), 0.0f);
    module->freq = 440.0f;
    module->amp = 0.5f;
    module->wtpos = 0.0f;
}

void BRMorphingOscillatorDSP::setupIndividualWaveform(std::uint32_t waveform, std::uint32_t size) {
    if (waveform < kTables) waveforms[waveform].setUp(sp, size);
}

void BRMorphingOscillatorDSP::setIndividualWaveformValue(std::uint32_t waveform, std::uint32_t index, float value) {
    if (waveform < kTables) waveforms[waveform].write(index, value);
}

float BRMorphingOscillatorDSP::frame(const float* v) {
    // Multiplier first, then offset: 440 * 1.1 - 10 gives 474.
    module->freq = std::fmaf(v[0], v[4], v[3]);
    module->amp = v[1];
    module->wtpos = v[2];
    float out = 0.0f;
    sp_oscmorph_compute(sp, module, nullptr, &out);
    return out;
}

BRDSPBase* createMorphingOscillatorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRMorphingOscillatorDSP>(channelCount, sampleRate);
}
