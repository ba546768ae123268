#pragma once
// The direct-form-I biquad shared by the guitar processors' low-pass and equaliser: coefficients,
// then past outputs and inputs, all zero at first. Each step is a fused multiply-add in a fixed
// order so that results are the same on every machine.
#include <cmath>

struct BiquadState {
    float c0 = 0, c1 = 0, c2 = 0;
    float d1 = 0, d2 = 0;
    float y1 = 0, y2 = 0;
    float x1 = 0, x2 = 0;

    float filter(float x) {
        float y = c1 * x1;
        y = std::fma(c0, x, y);
        y = std::fma(c2, x2, y);
        y = std::fma(-d1, y1, y);
        y = std::fma(-d2, y2, y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
