#pragma once
// Two-pole resonator: poles at `freq` with a half-power bandwidth of about `bw` Hz, scaled so the
// peak of the response is exactly unity (for wide bands the peak drifts from `freq` towards DC
// or Nyquist, and the scaling follows it).
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_reson {
    SPFLOAT freq = 4000;  // centre in Hz
    SPFLOAT bw = 1000;    // bandwidth in Hz

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET, lbw = SP_UNSET;
    sp_biquad bq;
};

int sp_reson_create(sp_reson** p);
int sp_reson_init(sp_data* sp, sp_reson* p);
int sp_reson_compute(sp_data* sp, sp_reson* p, SPFLOAT* in, SPFLOAT* out);
int sp_reson_destroy(sp_reson** p);
