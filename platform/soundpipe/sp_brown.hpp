#pragma once
// Brownian noise: white noise through a leaky integrator, falling 6 dB per octave above about
// 14 Hz (the leak keeps it from wandering off). No amplitude field: the output's RMS is about
// 0.18 and it stays inside -1..1 (the rare excursion beyond is held); callers scale it.
#include "platform/soundpipe/sp_base.hpp"

struct sp_brown {
    double state = 0.0;
};

int sp_brown_create(sp_brown** p);
int sp_brown_destroy(sp_brown** p);
int sp_brown_init(sp_data* sp, sp_brown* p);
// `in` is unused (may be null).
int sp_brown_compute(sp_data* sp, sp_brown* p, SPFLOAT* in, SPFLOAT* out);
