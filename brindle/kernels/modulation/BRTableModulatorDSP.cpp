/*
 * Keeps a wave table, the oscillator that reads it and a cached peak of its values. A table sent
 * later replaces the current one at once, while the old one waits in a retired list until init,
 * deinit or destruction. Each change to a table raises a counter, which tells the peak search that
 * its cached result is stale.
 */
#include "brindle/kernels/modulation/BRTableModulatorDSP.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // The oscillator moves to the new table before the old one is retired.
    if (oscillator) oscillator->tbl = waveform;
    if (previous) retired_.push_back(previous);
    tableChanges_.store(tableChanges_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void BRTableModulatorDSP::setWaveformValue(std::uint32_t index, float value) {
    if (!waveform || index >= waveform->size) return;
    waveform->tbl[index] = value;
    tableChanges_.store(tableChanges_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

float BRTableModulatorDSP::tablePeak() {
    const sp_ftbl* table = oscillator ? oscillator->tbl : nullptr;
    const std::uint32_t changes = tableChanges_.load(std::memory_order_acquire);
    // A point rewritten in place leaves the pointer as it was, so the count must be compared too.
    if (table == peakTable_ && changes == peakChanges_) return peak_;
    float peak = 0.0f;
    if (table && table->tbl) {
        for (std::size_t i = 0; i < table->size; ++i) {
            const float m = std::fabs(table->tbl[i]);
            // std::max(peak, NaN) would return peak and hide the bad point, so it is caught first.
            if (!std::isfinite(m)) {
                peak = std::numeric_limits<float>::infinity();
                break;
            }
            peak = std::max(peak, m);
        }
    }
    peakTable_ = table;
    peakChanges_ = changes;
    peak_ = peak;
    return peak;
}
