/*
 * Plays one note as several copies of a wave, spread in pitch and across the stereo field. Phase
 * count and frequency spread must be set before the frequency, which turns them into one step and
 * table level per phase. Start phases come from a locked generator shared by all oscillators.
 */
#include "brindle/samplers/core/EnsembleOscillator.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace BrindleCore {

namespace {

struct PhaseGenerator {
    std::mutex mutex;
    std::mt19937 engine;
    PhaseGenerator() {
        uint32_t seed = 5489u;
        try {
            std::random_device device("/dev/urandom");
            // If the device throws, the preset seed stays in use and start phases are still drawn.
            seed = device();
        } catch (...) {
        }
        engine.seed(seed);
    }
    float draw() {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<float>(static_cast<double>(engine()) * (1.0 / 4294967296.0));
    }
};

PhaseGenerator& phaseGenerator() {
    static PhaseGenerator g;
    return g;
}

}  // namespace

void EnsembleOscillator::seedPhaseGenerator(uint32_t seed) {
    PhaseGenerator& g = phaseGenerator();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.engine.seed(seed);
}

void EnsembleOscillator::init(double rate, WaveStack* stack) {
    sampleRate = rate;
    pStack = stack;
    phaseCount = 1;
    frequencySpread = 0.0f;
    pitchMultiplier = 1.0f;
    // Draws for all ten phases whatever the active count, so each init consumes the same amount of
    // the seeded sequence.
    for (int i = 0; i < maxPhases; ++i) {
        phase[i] = phaseGenerator().draw();
        phaseDelta[i] = 0.0f;
        level[i] = 0;
        leftGain[i] = rightGain[i] = 0.5f;
    }
}

void EnsembleOscillator::setPhases(int count) { phaseCount = std::clamp(count, 0, maxPhases); }

void EnsembleOscillator::setPanSpread(float spread) {
    if (phaseCount < 1) return;
    if (phaseCount == 1) {
        leftGain[0] = rightGain[0] = 0.5f;
        return;
    }
    float s = std::clamp(spread, 0.0f, 1.0f);
    float g = 1.0f / phaseCount;
    for (int i = 0; i < phaseCount; ++i) {
        // Positions run evenly from -s to s. Two phases at spread 1 sit at -1 and 1, giving left
        // gains 0.5 and 0 and right gains 0 and 0.5.
        float p = -s + i * 2.0f * s / (phaseCount - 1);
        rightGain[i] = g * (p + 1.0f) / 2.0f;
        leftGain[i] = g * (1.0f - (p + 1.0f) / 2.0f);
    }
}

void EnsembleOscillator::setFrequency(float hz) {
    if (phaseCount < 1) return;
    float base = static_cast<float>(hz / sampleRate);
    if (phaseCount == 1) {
        phaseDelta[0] = base;
    } else {
        float step = frequencySpread / (phaseCount - 1);
        // Starts half the spread below the note. With 20 cents over three phases the offsets are
        // -10, 0 and +10 cents.
        float d = base * std::exp2(-frequencySpread / 2400.0f);
        float ratio = std::exp2(step / 1200.0f);
        for (int i = 0; i < phaseCount; ++i, d *= ratio) phaseDelta[i] = d;
    }
    for (int i = 0; i < phaseCount; ++i) level[i] = WaveStack::levelFor(phaseDelta[i]);
}

void EnsembleOscillator::getSamples(float* left, float* right, float gain) {
    if (!pStack) return;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < phaseCount; ++i) {
        float step = phaseDelta[i] * pitchMultiplier;
        // A phase pushed to or past half the sample rate has nothing to play.
        if (level[i] < 0 || !(std::fabs(step) < 0.5f)) continue;
        float v = pStack->interp(level[i], phase[i]);
        phase[i] = wrapPhase(phase[i] + step);
        l += v * leftGain[i] * gain;
        r += v * rightGain[i] * gain;
    }
    *left += l;
    *right += r;
}

}  // namespace BrindleCore
