#pragma once
// Soft clipper. Below the knee the signal passes unchanged; the cubic y = x - 4/27 x^3 (x in
// units of `lim`) bends it smoothly so the output reaches exactly +-lim, with zero slope, at an
// input of 1.5 lim, and stays there beyond. A limit of 0 (or less) gives silence.
#include "platform/soundpipe/sp_base.hpp"

struct sp_clip {
    SPFLOAT lim = 1.0f;
};

int sp_clip_create(sp_clip** c);
int sp_clip_destroy(sp_clip** c);
int sp_clip_init(sp_data* sp, sp_clip* c);
int sp_clip_compute(sp_data* sp, sp_clip* c, SPFLOAT* in, SPFLOAT* out);
