#pragma once
// RMS follower: the square root of a first-order low-pass of the squared input, whose half-power
// point is `ihp` Hz (10 by default; read by sp_rms_init, so set it before). A steady sine of
// amplitude A settles at A / sqrt(2), within 1 % after about 2 / ihp seconds.
#include "platform/soundpipe/sp_base.hpp"

struct sp_rms {
    SPFLOAT ihp = 10.0f;
    // Internal state.
    double c1 = 0.0, c2 = 0.0;  // input and feedback coefficients
    double ms = 0.0;            // mean square
};

int sp_rms_create(sp_rms** r);
int sp_rms_destroy(sp_rms** r);
int sp_rms_init(sp_data* sp, sp_rms* r);
int sp_rms_compute(sp_data* sp, sp_rms* r, SPFLOAT* in, SPFLOAT* out);
