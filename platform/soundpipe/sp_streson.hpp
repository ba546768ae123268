#pragma once
// String resonator: a feedback delay line one period of `freq` long, with a two-point average in
// the loop for the string's high-frequency loss and a first-order all-pass for the fractional
// part of the period, so the harmonics stand at exact multiples of `freq`. `fdbgain` is the loop
// gain; it is held just below 1 so an offset cannot grow without bound.
// The delay line is sized at init for frequencies down to 12 Hz; lower ones are raised to 12.
#include "platform/soundpipe/sp_filter_util.hpp"

#include <vector>

struct sp_streson {
    SPFLOAT freq = 100;       // fundamental in Hz
    SPFLOAT fdbgain = 0.95f;  // feedback gain 0..1

    // Internal: sample rate, the field values the loop was tuned for, the loop and its filters.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET;
    std::vector<double> line;
    std::size_t pos = 0, delay = 1;
    double apc = 0, ap1 = 0, apy1 = 0, avg1 = 0;
};

int sp_streson_create(sp_streson** p);
int sp_streson_init(sp_data* sp, sp_streson* p);
int sp_streson_compute(sp_data* sp, sp_streson* p, SPFLOAT* in, SPFLOAT* out);
int sp_streson_destroy(sp_streson** p);
