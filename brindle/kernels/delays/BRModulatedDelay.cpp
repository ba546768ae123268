/*
 * One oscillator phase per frame gives two table values, which set the delay times of the two
 * lines before the input samples are pushed through them and mixed with the dry signal. init fills
 * the table and the delay ranges that Render reads, so it has to run first. Frequency, depth, mix
 * and feedback may change between Render calls.
 */
#include "brindle/kernels/delays/BRModulatedDelay.hpp"

namespace {
// The engine's delay ranges in ms.
constexpr float kChorusMinDelay = 3.518f, kChorusMaxDelay = 24.0f;
constexpr float kFlangerMinDelay = 0.01f, kFlangerMaxDelay = 10.0f;
}  // namespace

void BRModulatedDelay::init(int, double sampleRate) {
    const bool flanger = type == BRModulatedDelayType::flanger;
    minDelayMs = flanger ? kFlangerMinDelay : kChorusMinDelay;
    maxDelayMs = flanger ? kFlangerMaxDelay : kChorusMaxDelay;
    modOscillator.init(sampleRate, modFreqHz, kTableSize);
    if (flanger) {
        modOscillator.waveTable.triangle(1.0f);
    } else {
        modOscillator.waveTable.sinusoid(1.0f);
    }
    // For the chorus the middle is (3.518 + 24) / 2 = 13.759 ms and half the range 10.241 ms, so a
    // full-depth sweep tops out at 24 ms, the length the lines are made for.
    midDelayMs = (minDelayMs + maxDelayMs) / 2.0f;
    delayRangeMs = (maxDelayMs - minDelayMs) / 2.0f;
    left.init(sampleRate, maxDelayMs);
    right.init(sampleRate, maxDelayMs);
    left.setDelayMs(minDelayMs);
    right.setDelayMs(minDelayMs);
}

void BRModulatedDelay::deinit() {
    left.deinit();
    right.deinit();
    modOscillator.deinit();
}

// The value is kept as well as passed on, because init starts the oscillator from modFreqHz.
void BRModulatedDelay::setModFrequencyHz(float hz) {
    modFreqHz = hz;
    modOscillator.setFrequency(hz);
}

void BRModulatedDelay::Render(unsigned channelCount, unsigned frameCount, const float* const* in,
                              float* const* out) {
    const float* table = modOscillator.waveTable.data();
    const int size = modOscillator.waveTable.size();
    const bool flanger = type == BRModulatedDelayType::flanger;
    const float o = delayRangeMs * modDepthFraction;
    for (unsigned i = 0; i < frameCount; ++i) {
        const float phase = BrindleCore::wrapPhase(modOscillator.phase);
        const float leftValue = BrindleCore::readCycle(table, size, phase);
        const float rightValue = BrindleCore::readCycle(table, size, phase + 0.25f);
        modOscillator.phase = phase + modOscillator.phaseDelta;
        if (modOscillator.phase >= 1.0f) modOscillator.phase -= 1.0f;

        // At depth 0 the delay rests at base. The shift of 1 keeps the flanger's term from going
        // negative for table values down to -1.
        const float base = flanger ? minDelayMs : midDelayMs;
        const float shift = flanger ? 1.0f : 0.0f;
        left.setDelayMs(base + o * (leftValue + shift));
        right.setDelayMs(base + o * (rightValue + shift));

        const float l = in[0][i];
        out[0][i] = (1.0f - dryWetMix) * l + dryWetMix * left.push(l);
        if (channelCount > 1) {
            const float r = in[1][i];
            out[1][i] = (1.0f - dryWetMix) * r + dryWetMix * right.push(r);
        }
    }
}
