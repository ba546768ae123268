#pragma once
// Phasor: a ramp from 0 up to (not including) 1 that repeats `freq` times a second; a negative
// frequency runs it downwards. It drives table readers and phase-distortion modules.
#include "platform/soundpipe/sp_base.hpp"

struct sp_phasor {
    SPFLOAT freq = 440.0f;
    SPFLOAT iphs = 0.0f;  // start phase, 0..1
    double phase = 0.0;
};

int sp_phasor_create(sp_phasor** p);
int sp_phasor_destroy(sp_phasor** p);
int sp_phasor_init(sp_data* sp, sp_phasor* p, SPFLOAT iphs);
// `in` is unused (may be null); out is the phase before this sample's step.
int sp_phasor_compute(sp_data* sp, sp_phasor* p, SPFLOAT* in, SPFLOAT* out);
