#pragma once
// Interpolated random: straight lines between uniform values in min..max drawn `freq` times per
// second.
#include "platform/soundpipe/sp_base.hpp"

struct sp_randi {
    SPFLOAT min = 0.0f;
    SPFLOAT max = 1.0f;
    SPFLOAT freq = 3.0f;
    int sr = 44100;
    double phase = 1.0;
    double from = 0.0, to = 0.0;
    bool started = false;
};

int sp_randi_create(sp_randi** p);
int sp_randi_destroy(sp_randi** p);
int sp_randi_init(sp_data* sp, sp_randi* p);
// `in` is unused (may be null).
int sp_randi_compute(sp_data* sp, sp_randi* p, SPFLOAT* in, SPFLOAT* out);
