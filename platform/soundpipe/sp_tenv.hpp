#pragma once
// Triggered envelope: at each non-zero trigger, a straight rise to 1 in `atk` seconds, a hold of
// `hold` seconds and a straight fall to 0 in `rel` seconds; 0 before the first trigger. `out`
// is the envelope itself.
#include "platform/soundpipe/sp_base.hpp"

struct sp_tenv {
    SPFLOAT atk = 0.1f;
    SPFLOAT hold = 0.3f;
    SPFLOAT rel = 0.2f;
    int sr = 44100;
    double t = -1.0;  // seconds since the trigger; negative: idle
};

int sp_tenv_create(sp_tenv** p);
int sp_tenv_destroy(sp_tenv** p);
int sp_tenv_init(sp_data* sp, sp_tenv* p);
int sp_tenv_compute(sp_data* sp, sp_tenv* p, SPFLOAT* trig, SPFLOAT* out);
