#pragma once
// Three-pole resonant low-pass (18 dB per octave): three one-pole stages, solved without a unit
// delay, with resonance fed back through a tanh. The stages sit at `cutoff` / sqrt(3) so the
// resonance peaks at `cutoff`; loop gain is 8 * `res`, self-oscillating from `res` 1 and finite up
// to 2. The input is raised by the loop gain so the passband keeps unity at any resonance.
// `dist` drives the stages' input through tanh inside the loop (0 is clean; a full-scale signal
// stays at full scale).
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_lpf18 {
    SPFLOAT cutoff = 1500;  // resonant frequency in Hz
    SPFLOAT res = 0.5f;     // resonance 0..2
    SPFLOAT dist = 0.5f;    // distortion 0..2

    // Internal: sample rate, the field values the coefficients were made for, the ladder, the
    // drive.
    double sr = 44100;
    SPFLOAT lcutoff = SP_UNSET, ldist = SP_UNSET;
    sp_ladder<3> ladder;
    sp_drive_shape drive;
};

int sp_lpf18_create(sp_lpf18** p);
int sp_lpf18_init(sp_data* sp, sp_lpf18* p);
int sp_lpf18_compute(sp_data* sp, sp_lpf18* p, SPFLOAT* in, SPFLOAT* out);
int sp_lpf18_destroy(sp_lpf18** p);
