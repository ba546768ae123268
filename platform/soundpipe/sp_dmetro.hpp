#pragma once
// Metronome by period: a one-sample 1 at the first sample and then every `time` seconds (rounded
// to whole samples, at least one), 0 otherwise.
#include "platform/soundpipe/sp_base.hpp"

struct sp_dmetro {
    SPFLOAT time = 1.0f;
    int sr = 44100;
    double counter = 0.0;  // samples until the next tick
};

int sp_dmetro_create(sp_dmetro** p);
int sp_dmetro_destroy(sp_dmetro** p);
int sp_dmetro_init(sp_data* sp, sp_dmetro* p);
// `in` is unused (may be null).
int sp_dmetro_compute(sp_data* sp, sp_dmetro* p, SPFLOAT* in, SPFLOAT* out);
