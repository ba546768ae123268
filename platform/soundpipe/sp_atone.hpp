#pragma once
// First-order high-pass, the complement of the tone filter: zero at DC, unity towards Nyquist,
// exactly half power at `hp` (bilinear with prewarp).
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_atone {
    SPFLOAT hp = 1000;  // half-power point in Hz

    // Internal: sample rate, the field value the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lhp = SP_UNSET;
    sp_first_order bq;
};

int sp_atone_create(sp_atone** p);
int sp_atone_init(sp_data* sp, sp_atone* p);
int sp_atone_compute(sp_data* sp, sp_atone* p, SPFLOAT* in, SPFLOAT* out);
int sp_atone_destroy(sp_atone** p);
