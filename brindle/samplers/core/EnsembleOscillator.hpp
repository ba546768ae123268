#pragma once
#include "brindle/samplers/core/WaveStack.hpp"

#include <cstdint>

namespace BrindleCore {

// Up to ten detuned, panned phases reading one wave stack.
class EnsembleOscillator {
public:
    static constexpr int maxPhases = 10;

    void init(double sampleRate, WaveStack* stack);
    void setPhases(int count);
    // Call after setPhases.
    void setPanSpread(float spread);
    void setFrequency(float hz);
    // Adds one sample of every active phase into *left and *right.
    void getSamples(float* left, float* right, float level);

    // Start phases come from one generator for the whole program, seeded from the system's random
    // device; a test can make them repeatable.
    static void seedPhaseGenerator(uint32_t seed);

    double sampleRate = 44100.0;
    WaveStack* pStack = nullptr;
    int phaseCount = 1;
    float frequencySpread = 0.0f;  // cents, across all phases
    float pitchMultiplier = 1.0f;
    int level[maxPhases] = {};  // -1: at or above half the sample rate, silent
    float phase[maxPhases] = {};
    float phaseDelta[maxPhases] = {};
    float leftGain[maxPhases] = {};
    float rightGain[maxPhases] = {};
};

}  // namespace BrindleCore
