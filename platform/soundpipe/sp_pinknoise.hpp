#pragma once
// Pink noise: white noise through a bank of seven first-order sections whose sum falls 3 dB per
// octave (within a fraction of a dB from 10 Hz to 20 kHz at 44.1 kHz; the poles are fixed, so at
// other rates the band they cover moves with the rate). Output stays inside -amp..amp (RMS about
// 0.15 * amp).
#include "platform/soundpipe/sp_base.hpp"

struct sp_pinknoise {
    SPFLOAT amp = 1.0f;
    double b[7] = {};
};

int sp_pinknoise_create(sp_pinknoise** p);
int sp_pinknoise_destroy(sp_pinknoise** p);
int sp_pinknoise_init(sp_data* sp, sp_pinknoise* p);
// `in` is unused (may be null).
int sp_pinknoise_compute(sp_data* sp, sp_pinknoise* p, SPFLOAT* in, SPFLOAT* out);
