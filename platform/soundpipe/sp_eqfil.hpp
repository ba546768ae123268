#pragma once
// Peaking equaliser after Regalia and Mitra: an all-pass section mixed with the input so the
// gain is `gain` at `freq`, 1 far from it, and sqrt((1 + gain^2) / 2) at the edges of a band
// `bw` Hz wide. `gain` 1 is flat, 0 a notch.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_eqfil {
    SPFLOAT freq = 1000;  // centre in Hz
    SPFLOAT bw = 100;     // bandwidth in Hz
    SPFLOAT gain = 10;    // linear gain at the centre

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET, lbw = SP_UNSET, lgain = SP_UNSET;
    sp_biquad bq;
};

int sp_eqfil_create(sp_eqfil** p);
int sp_eqfil_init(sp_data* sp, sp_eqfil* p);
int sp_eqfil_compute(sp_data* sp, sp_eqfil* p, SPFLOAT* in, SPFLOAT* out);
int sp_eqfil_destroy(sp_eqfil** p);
