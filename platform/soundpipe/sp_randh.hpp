#pragma once
// Random sample and hold: a new uniform value in min..max `freq` times per second, the first at
// the first sample.
#include "platform/soundpipe/sp_base.hpp"

struct sp_randh {
    SPFLOAT min = 0.0f;
    SPFLOAT max = 1.0f;
    SPFLOAT freq = 10.0f;
    int sr = 44100;
    double phase = 1.0;
    SPFLOAT value = 0.0f;
};

int sp_randh_create(sp_randh** p);
int sp_randh_destroy(sp_randh** p);
int sp_randh_init(sp_data* sp, sp_randh* p);
// `in` is unused (may be null).
int sp_randh_compute(sp_data* sp, sp_randh* p, SPFLOAT* in, SPFLOAT* out);
