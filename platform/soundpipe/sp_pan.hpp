#pragma once
// Equal-power panner of one signal to two: pan -1 is hard left, 0 the middle (both at 1/sqrt 2),
// 1 hard right; values outside -1..1 are held to it.
#include "platform/soundpipe/sp_base.hpp"

struct sp_pan {
    SPFLOAT pan = 0.0f;
};

int sp_pan_create(sp_pan** p);
int sp_pan_destroy(sp_pan** p);
int sp_pan_init(sp_data* sp, sp_pan* p);
int sp_pan_compute(sp_data* sp, sp_pan* p, SPFLOAT* in, SPFLOAT* outL, SPFLOAT* outR);
