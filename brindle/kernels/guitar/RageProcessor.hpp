#pragma once
// Two-stage arctangent saturator followed by a 4400 Hz low-pass. Each stage maps x to
// atan(k·x)/atan(k) (k the positive or negative drive by the sign of x) and flips the sign, so two
// stages keep it. A drive of 0 is taken as its limit, the identity.
#include "brindle/kernels/guitar/OrvelFilter.hpp"

class RageProcessor {
public:
    explicit RageProcessor(int sampleRate);
    float doRage(float x, float positiveDrive, float negativeDrive);

    OrvelFilter filter;
    int sampleRate;
    int stageCount = 2;
};
