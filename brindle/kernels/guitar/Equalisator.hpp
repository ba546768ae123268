#pragma once
// Cookbook biquad of nine kinds: 0 low-pass, 1 high-pass, 2 band-pass (constant skirt gain),
// 3 band-pass (0 dB peak), 4 notch, 5 all-pass, 6 peaking, 7 low shelf, 8 high shelf. With
// `useBandwidth` q is a bandwidth in octaves; the shelves always read q as a slope-like Q. Any
// other kind is transparent. New coefficients leave the past samples alone, so they may change at
// every sample.
#include "brindle/kernels/guitar/BiquadState.hpp"

class Equalisator : public BiquadState {
public:
    void calc_filter_coeffs(int type, double frequency, double sampleRate, double q, double gainDb,
                            bool useBandwidth);
};
