/*
 * Fills single-cycle tables with basic waveforms, giving an empty table a default size first, and
 * sets up the oscillator that reads them.
 */
#include "brindle/samplers/core/FunctionTable.hpp"

#include <numbers>

namespace BrindleCore {

void FunctionTable::init(int size) {
    if (size < 1) {
        deinit();
        return;
    }
    if (size != this->size()) table_.assign(static_cast<std::size_t>(size), 0.0f);
}

void FunctionTable::deinit() {
    table_.clear();
    // Clearing alone would keep the memory.
    table_.shrink_to_fit();
}

void FunctionTable::sinusoid(float a) {
    if (table_.empty()) init(256);
    const int n = size();
    for (int i = 0; i < n; ++i)
        table_[i] = static_cast<float>(a * std::sin(2.0 * std::numbers::pi * i / n));
}

void FunctionTable::sawtooth(float a) {
    if (table_.empty()) init(256);
    const int n = size();
    for (int i = 0; i < n; ++i) table_[i] = 2.0f * a * static_cast<float>(i) / n - a;
}

void FunctionTable::triangle(float a) {
    if (table_.empty()) init(2);
    const int n = size();
    // Two entries are enough, since interpolation draws both slopes, the second across the wrap.
    if (n == 2) {
        table_[0] = -a;
        table_[1] = a;
        return;
    }
    for (int i = 0; i < n; ++i)
        table_[i] = 2.0f * a * (0.25f - std::fabs(static_cast<float>(i) / n - 0.5f));
}

void FunctionTable::square(float a, float duty) {
    if (table_.empty()) init(256);
    const int n = size();
    // The average to remove: duty 0.25 at amplitude 1 gives -0.5, so the levels become 1.5 and
    // -0.5.
    const float dc = (2.0f * duty - 1.0f) * a;
    for (int i = 0; i < n; ++i)
        table_[i] = ((static_cast<float>(i) / n < duty) ? a : -a) - dc;
}

void FunctionTableOscillator::init(double rate, float frequency, int tableLength) {
    waveTable.init(tableLength);
    // Must be set before setFrequency, which divides by it.
    sampleRate = rate;
    phase = 0.0f;
    setFrequency(frequency);
}

}  // namespace BrindleCore
