#pragma once
// Exponential segment: from `a` to `b` in `dur` seconds along a constant ratio, then holding
// `b`; it runs from the first sample and starts over at every non-zero trigger. Decided here: ends
// of opposite sign or zero are moved to ±1e-6 of the other's sign, since no ratio joins them.
#include "platform/soundpipe/sp_base.hpp"

struct sp_expon {
    SPFLOAT a = 1.0f;
    SPFLOAT dur = 0.5f;
    SPFLOAT b = 0.001f;
    int sr = 44100;
    double t = 0.0;
};

int sp_expon_create(sp_expon** p);
int sp_expon_destroy(sp_expon** p);
int sp_expon_init(sp_data* sp, sp_expon* p);
int sp_expon_compute(sp_data* sp, sp_expon* p, SPFLOAT* trig, SPFLOAT* out);
