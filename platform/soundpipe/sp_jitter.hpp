#pragma once
// Jitter: straight lines between uniform values in -amp..amp, each segment lasting the period of
// a random frequency between cpsMin and cpsMax.
#include "platform/soundpipe/sp_base.hpp"

struct sp_jitter {
    SPFLOAT amp = 0.5f;
    SPFLOAT cpsMin = 0.5f;
    SPFLOAT cpsMax = 4.0f;
    int sr = 44100;
    double phase = 1.0, inc = 0.0;
    double from = 0.0, to = 0.0;
};

int sp_jitter_create(sp_jitter** p);
int sp_jitter_destroy(sp_jitter** p);
int sp_jitter_init(sp_data* sp, sp_jitter* p);
// `in` is unused (may be null).
int sp_jitter_compute(sp_data* sp, sp_jitter* p, SPFLOAT* in, SPFLOAT* out);
