#pragma once
#include "brindle/samplers/core/WaveStack.hpp"

namespace BrindleCore {

// Sixteen harmonics of one wave stack at adjustable drawbar levels.
class DrawbarsOscillator {
public:
    static constexpr int harmonicCount = 16;

    void init(double sampleRate, WaveStack* stack);
    // Harmonics at or above half the sample rate are silent for this note.
    void setFrequency(float hz);
    float getSample();
    void getSamples(float* left, float* right, float gain);

    double sampleRate = 44100.0;
    WaveStack* pStack = nullptr;
    float pitchMultiplier = 1.0f;
    float* drawbars = ownLevels;  // 16 levels; owners may point it at shared settings
    float ownLevels[harmonicCount] = {};
    int level[harmonicCount] = {};
    bool silent[harmonicCount] = {};
    float phase[harmonicCount] = {};
    float phaseDelta[harmonicCount] = {};
};

}  // namespace BrindleCore
