/*
 * Adds up the harmonics of one note, each with its own phase, from a shared wave stack. Setting
 * the frequency fixes every harmonic's step and table level, and reading a sample then advances
 * only the harmonics that sound.
 */
#include "brindle/samplers/core/DrawbarsOscillator.hpp"

namespace BrindleCore {

void DrawbarsOscillator::init(double rate, WaveStack* stack) {
    sampleRate = rate;
    pStack = stack;
    pitchMultiplier = 1.0f;
    // An owner that shares its levels must set this pointer after init, which puts it back to the
    // oscillator's own.
    drawbars = ownLevels;
    for (int h = 0; h < harmonicCount; ++h) {
        ownLevels[h] = 0.0f;
        phase[h] = phaseDelta[h] = 0.0f;
        level[h] = 0;
        silent[h] = false;
    }
}

void DrawbarsOscillator::setFrequency(float hz) {
    for (int h = 0; h < harmonicCount; ++h) {
        phaseDelta[h] = static_cast<float>(hz / sampleRate) * (h + 1);
        level[h] = WaveStack::levelFor(phaseDelta[h]);
        // The negated comparison also silences a NaN step.
        silent[h] = !(phaseDelta[h] < 0.5f) || level[h] < 0;
    }
}

float DrawbarsOscillator::getSample() {
    if (!pStack || !drawbars) return 0.0f;
    float sum = 0.0f;
    for (int h = 0; h < harmonicCount; ++h) {
        if (drawbars[h] == 0.0f || silent[h]) continue;
        sum += pStack->interp(level[h], phase[h]) * drawbars[h];
        phase[h] = wrapPhase(phase[h] + phaseDelta[h] * pitchMultiplier);
    }
    return sum;
}

void DrawbarsOscillator::getSamples(float* left, float* right, float gain) {
    if (gain == 0.0f) return;
    float v = getSample() * gain;
    *left += v;
    *right += v;
}

}  // namespace BrindleCore
