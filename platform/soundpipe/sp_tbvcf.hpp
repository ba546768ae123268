#pragma once
// TB-303 style resonant low-pass: a four-stage ladder at `fco` (solved without a unit delay) whose
// resonance returns through an asymmetric saturation, t + asym t^2 / 2 with t = tanh y, so the
// resonance turns lopsided and gains even harmonics as `asym` grows; `dist` drives the ladder's input through tanh
// inside the loop (0 is clean; a full-scale signal stays at full scale). Loop gain is 4 * `res`:
// the resonance sits at `fco` and self-oscillates from `res` 1, finite up to `res` 2.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_tbvcf {
    SPFLOAT fco = 500;    // cut-off in Hz
    SPFLOAT res = 0.5f;   // resonance 0..2
    SPFLOAT dist = 2;     // distortion 0..4
    SPFLOAT asym = 0.5f;  // asymmetry of the resonance 0..1

    // Internal: sample rate, the field values the coefficients were made for, the ladder, the
    // drive.
    double sr = 44100;
    SPFLOAT lfco = SP_UNSET, ldist = SP_UNSET;
    sp_ladder<4> ladder;
    sp_drive_shape drive;
};

int sp_tbvcf_create(sp_tbvcf** p);
int sp_tbvcf_init(sp_data* sp, sp_tbvcf* p);
int sp_tbvcf_compute(sp_data* sp, sp_tbvcf* p, SPFLOAT* in, SPFLOAT* out);
int sp_tbvcf_destroy(sp_tbvcf** p);
