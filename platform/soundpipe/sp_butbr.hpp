#pragma once
// Second-order Butterworth band-reject: a notch at `freq`, about -3 dB at the edges of a band `bw` Hz wide.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_butbr {
    SPFLOAT freq = 3000;  // centre in Hz
    SPFLOAT bw = 2000;  // bandwidth in Hz

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET;
    SPFLOAT lbw = SP_UNSET;
    sp_biquad bq;
};

int sp_butbr_create(sp_butbr** p);
int sp_butbr_init(sp_data* sp, sp_butbr* p);
int sp_butbr_compute(sp_data* sp, sp_butbr* p, SPFLOAT* in, SPFLOAT* out);
int sp_butbr_destroy(sp_butbr** p);
