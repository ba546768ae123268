#pragma once
// Modal resonator: a band-pass at `freq` whose gain there is `q` (constant skirt), so an impulse
// rings at `freq` with the same strength at every `q` and decays by 1/e in q / (pi freq) seconds,
// like one mode of a struck body.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_mode {
    SPFLOAT freq = 500;  // resonant frequency in Hz
    SPFLOAT q = 50;      // quality factor

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET, lq = SP_UNSET;
    sp_biquad bq;
};

int sp_mode_create(sp_mode** p);
int sp_mode_init(sp_data* sp, sp_mode* p);
int sp_mode_compute(sp_data* sp, sp_mode* p, SPFLOAT* in, SPFLOAT* out);
int sp_mode_destroy(sp_mode** p);
