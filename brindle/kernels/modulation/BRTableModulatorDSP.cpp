#include "brindle/kernels/modulation/BRTableModulatorDSP.hpp"

BRTableModulatorDSP::~BRTableModulatorDSP() {
    sp_osc_destroy(&oscillator);
    sp_ftbl_destroy(&waveform);
    freeRetired();
}

void BRTableModulatorDSP::freeRetired() {
    for (auto*& t : retired_) sp_ftbl_destroy(&t);
    retired_.clear();
}

void BRTableModulatorDSP::init(std::int32_t channels, double rate) {
    BRSoundpipeDSPBase::init(channels, rate);
    sp_osc_destroy(&oscillator);
    freeRetired();
    sp_osc_create(&oscillator);
    sp_osc_init(sp, oscillator, waveform, 0.0f);
    oscillator->freq = 10.0f;
    oscillator->amp = 1.0f;
}

void BRTableModulatorDSP::deinit() {
    sp_osc_destroy(&oscillator);
    freeRetired();
}

void BRTableModulatorDSP::setupWaveform(std::uint32_t size) {
    if (!sp) sp_create(&sp);
    sp_ftbl* previous = waveform;
    waveformSize = size;
    sp_ftbl_create(sp, &waveform, size);
    if (oscillator) oscillator->tbl = waveform;
    if (previous) retired_.push_back(previous);
}

void BRTableModulatorDSP::setWaveformValue(std::uint32_t index, float value) {
    if (waveform && index < waveform->size) waveform->tbl[index] = value;
}
