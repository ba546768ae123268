#pragma once
// Line segment: from `a` to `b` in `dur` seconds, then holding `b`. It runs from the first sample
// and starts over from `a` at every non-zero trigger.
#include "platform/soundpipe/sp_base.hpp"

struct sp_line {
    SPFLOAT a = 0.0f;
    SPFLOAT dur = 0.5f;
    SPFLOAT b = 1.0f;
    int sr = 44100;
    double t = 0.0;  // seconds since the start
};

int sp_line_create(sp_line** p);
int sp_line_destroy(sp_line** p);
int sp_line_init(sp_data* sp, sp_line* p);
int sp_line_compute(sp_data* sp, sp_line* p, SPFLOAT* trig, SPFLOAT* out);
