#pragma once
// Low-pass biquad with α = sin w (a Q of 0.5), used behind the saturator. New coefficients leave
// the past samples alone.
#include "brindle/kernels/guitar/BiquadState.hpp"

class OrvelFilter : public BiquadState {
public:
    void calc_filter_coeffs(double frequency, double sampleRate);
};
