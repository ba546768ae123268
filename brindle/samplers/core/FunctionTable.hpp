#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace BrindleCore {

// Wraps a phase in cycles into [0, 1); a phase that is not a number reads as 0.
inline float wrapPhase(float phase) {
    if (phase >= 0.0f && phase < 1.0f) return phase;
    phase -= std::floor(phase);
    return (phase >= 0.0f && phase < 1.0f) ? phase : 0.0f;
}

// Linear interpolation in one cycle of n entries, wrapping from the last entry to the first.
inline float readCycle(const float* table, int n, float phase) {
    if (n < 1 || table == nullptr) return 0.0f;
    float x = wrapPhase(phase) * static_cast<float>(n);
    int i = static_cast<int>(x);
    if (i >= n) i = n - 1;  // a phase just below 1 can round up to n
    float t = x - static_cast<float>(i);
    int j = (i + 1 == n) ? 0 : i + 1;
    return (1.0f - t) * table[i] + t * table[j];
}

// A float wave table with generators for the basic waveforms.
class FunctionTable {
public:
    // Keeps the array (and its contents) when the size is unchanged.
    void init(int size);
    void deinit();

    void sinusoid(float amplitude = 1.0f);
    void sawtooth(float amplitude = 1.0f);
    void triangle(float amplitude = 1.0f);
    // Square wave with the average removed.
    void square(float amplitude = 1.0f, float dutyCycle = 0.5f);

    float interp(float phase) const { return readCycle(data(), size(), phase); }

    float* data() { return table_.empty() ? nullptr : table_.data(); }
    const float* data() const { return table_.empty() ? nullptr : table_.data(); }
    int size() const { return static_cast<int>(table_.size()); }
    float& operator[](int i) { return table_[static_cast<std::size_t>(i)]; }

private:
    std::vector<float> table_;
};

// A table read as a low-frequency oscillator, one value per call.
class FunctionTableOscillator {
public:
    FunctionTable waveTable;

    void init(double sampleRate, float frequency, int tableLength = 256);
    void deinit() { waveTable.deinit(); }
    void setFrequency(float hz) { phaseDelta = static_cast<float>(hz / sampleRate); }

    // The value at the present phase; the phase then advances one step.
    float getSample() {
        phase = wrapPhase(phase);
        float value = readCycle(waveTable.data(), waveTable.size(), phase);
        phase += phaseDelta;
        if (phase >= 1.0f) phase -= 1.0f;
        return value;
    }
    // The phase moves on as getSample would move it.
    void advance() {
        phase = wrapPhase(phase) + phaseDelta;
        if (phase >= 1.0f) phase -= 1.0f;
    }

    double sampleRate = 44100.0;
    float phase = 0.0f;
    float phaseDelta = 0.0f;
};

// A table oscillator whose phase is a fraction of a cycle in 32 bits: n steps taken at once land
// exactly where n single steps would, so a caller that skips reading it can catch up in one step.
class CountedPhaseOscillator {
public:
    FunctionTable waveTable;

    void init(double rate, float frequency, int tableLength = 256) {
        waveTable.init(tableLength);
        sampleRate = rate;
        phase = 0;
        setFrequency(frequency);
    }
    // A frequency that is not a number, or a rate that is not positive, holds the phase still.
    void setFrequency(float hz) {
        const double cycles = static_cast<double>(hz) / sampleRate;
        const double fraction = std::isfinite(cycles) ? cycles - std::floor(cycles) : 0.0;
        // The fraction rounds into [0, 2^32]; 2^32 is a whole cycle, the same as none.
        step = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(std::ldexp(fraction, 32))));
    }
    // The value at the present phase; the phase then moves on one step.
    float getSample() {
        const float value = readCycle(waveTable.data(), waveTable.size(), phaseInCycles());
        phase += step;
        return value;
    }
    void advance(std::uint32_t steps = 1) { phase += steps * step; }
    void restart() { phase = 0; }
    float phaseInCycles() const { return static_cast<float>(std::ldexp(static_cast<double>(phase), -32)); }

    double sampleRate = 44100.0;
    std::uint32_t phase = 0;  // in 2^-32 cycles
    std::uint32_t step = 0;   // per step, the same unit
};

}  // namespace BrindleCore
