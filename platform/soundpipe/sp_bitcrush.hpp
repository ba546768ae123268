#pragma once
// Bit crusher: the signal (full scale +-1) is quantised to `bitdepth` bits (2^(bitdepth-1) steps
// per unit, fractional depths allowed, 1..24) and held between samples taken at `srate` Hz
// (1 Hz .. the context's rate; at or above it no samples are dropped).
#include "platform/soundpipe/sp_base.hpp"

struct sp_bitcrush {
    SPFLOAT bitdepth = 8.0f;
    SPFLOAT srate = 10000.0f;
    // Internal state.
    int sr = 44100;
    double phase = 1.0;  // reaching 1 takes a new sample
    SPFLOAT held = 0.0f;
};

int sp_bitcrush_create(sp_bitcrush** b);
int sp_bitcrush_destroy(sp_bitcrush** b);
int sp_bitcrush_init(sp_data* sp, sp_bitcrush* b);
int sp_bitcrush_compute(sp_data* sp, sp_bitcrush* b, SPFLOAT* in, SPFLOAT* out);
