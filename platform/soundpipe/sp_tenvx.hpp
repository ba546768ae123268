#pragma once
// Exponential triggered envelope: at each non-zero trigger it rises to 1 along a one-pole curve
// that gets within 60 dB in `atk` seconds, holds for `hold` seconds, then falls by 60 dB in
// `rel` seconds. 0 before the first trigger.
#include "platform/soundpipe/sp_base.hpp"

struct sp_tenvx {
    SPFLOAT atk = 0.1f;
    SPFLOAT hold = 0.3f;
    SPFLOAT rel = 0.2f;
    int sr = 44100;
    double t = -1.0;
    double level = 0.0;
};

int sp_tenvx_create(sp_tenvx** p);
int sp_tenvx_destroy(sp_tenvx** p);
int sp_tenvx_init(sp_data* sp, sp_tenvx* p);
int sp_tenvx_compute(sp_data* sp, sp_tenvx* p, SPFLOAT* trig, SPFLOAT* out);
