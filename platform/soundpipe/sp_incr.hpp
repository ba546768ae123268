#pragma once
// Incrementer: starts at the initial value and adds `step` at each non-zero trigger, held within
// min..max.
#include "platform/soundpipe/sp_base.hpp"

struct sp_incr {
    SPFLOAT step = 1.0f;
    SPFLOAT min = 0.0f;
    SPFLOAT max = 1.0f;
    double value = 0.0;
};

int sp_incr_create(sp_incr** p);
int sp_incr_destroy(sp_incr** p);
int sp_incr_init(sp_data* sp, sp_incr* p, SPFLOAT value);
int sp_incr_compute(sp_data* sp, sp_incr* p, SPFLOAT* trig, SPFLOAT* out);
