#pragma once
// Second-order Butterworth low-pass, bilinear with prewarp: -3 dB at `freq`, 12 dB per octave above.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_butlp {
    SPFLOAT freq = 1000;  // cut-off in Hz

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET;
    sp_biquad bq;
};

int sp_butlp_create(sp_butlp** p);
int sp_butlp_init(sp_data* sp, sp_butlp* p);
int sp_butlp_compute(sp_data* sp, sp_butlp* p, SPFLOAT* in, SPFLOAT* out);
int sp_butlp_destroy(sp_butlp** p);
