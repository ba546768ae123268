#pragma once
// Portamento: a one-pole glide that covers half the distance to the input in `htime` seconds. It
// starts at its first input; a half-time of 0 or less passes the input.
#include "platform/soundpipe/sp_base.hpp"

struct sp_port {
    SPFLOAT htime = 0.02f;
    int sr = 44100;
    double y = 0.0;
    bool started = false;
    SPFLOAT htimeSeen = -1.0f;
    double c = 0.0;
};

int sp_port_create(sp_port** p);
int sp_port_destroy(sp_port** p);
int sp_port_init(sp_data* sp, sp_port* p);
int sp_port_compute(sp_data* sp, sp_port* p, SPFLOAT* in, SPFLOAT* out);
