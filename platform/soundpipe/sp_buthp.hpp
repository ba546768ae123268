#pragma once
// Second-order Butterworth high-pass, bilinear with prewarp: -3 dB at `freq`, 12 dB per octave below.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_buthp {
    SPFLOAT freq = 500;  // cut-off in Hz

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET;
    sp_biquad bq;
};

int sp_buthp_create(sp_buthp** p);
int sp_buthp_init(sp_data* sp, sp_buthp* p);
int sp_buthp_compute(sp_data* sp, sp_buthp* p, SPFLOAT* in, SPFLOAT* out);
int sp_buthp_destroy(sp_buthp** p);
