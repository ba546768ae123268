#pragma once
// Metronome: a one-sample 1 at the first sample and then `freq` times per second, 0 otherwise.
// A frequency of 0 or less (or not a number) stops the ticks.
#include "platform/soundpipe/sp_base.hpp"

struct sp_metro {
    SPFLOAT freq = 2.0f;
    int sr = 44100;
    double phase = 1.0;  // a tick when it reaches 1
};

int sp_metro_create(sp_metro** p);
int sp_metro_destroy(sp_metro** p);
int sp_metro_init(sp_data* sp, sp_metro* p);
// `in` is unused (may be null).
int sp_metro_compute(sp_data* sp, sp_metro* p, SPFLOAT* in, SPFLOAT* out);
