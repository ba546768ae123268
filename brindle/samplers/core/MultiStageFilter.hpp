#pragma once
#include "brindle/samplers/core/ResonantLowPassFilter.hpp"

namespace BrindleCore {

// Up to four resonant sections in series; with 0 stages the input passes unchanged.
class MultiStageFilter {
public:
    static constexpr int maxStages = 4;

    void init(double sampleRate);
    void setStages(int n);
    void setParameters(double cutoffHz, double resonance);
    float process(float x) {
        for (int i = 0; i < stages; ++i) x = stage[i].process(x);
        return x;
    }

    int stages = 1;
    ResonantLowPassFilter stage[maxStages];
};

}  // namespace BrindleCore
