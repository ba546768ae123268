#pragma once
// Second-order Butterworth band-pass: unity at `freq`, about -3 dB at the edges of a band `bw` Hz wide.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_butbp {
    SPFLOAT freq = 2000;  // centre in Hz
    SPFLOAT bw = 100;  // bandwidth in Hz

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET;
    SPFLOAT lbw = SP_UNSET;
    sp_biquad bq;
};

int sp_butbp_create(sp_butbp** p);
int sp_butbp_init(sp_data* sp, sp_butbp* p);
int sp_butbp_compute(sp_data* sp, sp_butbp* p, SPFLOAT* in, SPFLOAT* out);
int sp_butbp_destroy(sp_butbp** p);
