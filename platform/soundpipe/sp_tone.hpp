#pragma once
// First-order recursive low-pass: unity at DC, exactly half power at `hp`.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_tone {
    SPFLOAT hp = 1000;  // half-power point in Hz

    // Internal: sample rate, the field value the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lhp = SP_UNSET;
    sp_first_order bq;
};

int sp_tone_create(sp_tone** p);
int sp_tone_init(sp_data* sp, sp_tone* p);
int sp_tone_compute(sp_data* sp, sp_tone* p, SPFLOAT* in, SPFLOAT* out);
int sp_tone_destroy(sp_tone** p);
