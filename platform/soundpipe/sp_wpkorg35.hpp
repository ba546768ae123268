#pragma once
// Korg 35 low-pass (the MS-20's, in Pirkle's virtual-analogue form): a one-pole low-pass into a
// second one whose output, times `res`, returns through a one-pole high-pass. All three sit at
// `cutoff`, solved without a unit delay; the response is 1 / (s^2 + (2 - res) s + 1), resonant
// at `cutoff` and self-oscillating as `res` reaches 2. `saturation` drives the second stage
// through tanh inside the loop, so loud passages and the resonance saturate together (0 is clean;
// a full-scale signal stays at full scale). The feedback is soft-limited so the oscillation stays
// finite. Cut-offs below 1 Hz are raised to 1 Hz.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_wpkorg35 {
    SPFLOAT cutoff = 1000;   // cut-off in Hz
    SPFLOAT res = 1;         // resonance 0..2
    SPFLOAT saturation = 0;  // drive 0..10

    // Internal: sample rate, the field values the stages were tuned for, the stages, the drive.
    double sr = 44100;
    SPFLOAT lcutoff = SP_UNSET, lsaturation = SP_UNSET;
    sp_tpt_onepole lp1, lp2, hp;
    sp_drive_shape drive;
};

int sp_wpkorg35_create(sp_wpkorg35** p);
int sp_wpkorg35_init(sp_data* sp, sp_wpkorg35* p);
int sp_wpkorg35_compute(sp_data* sp, sp_wpkorg35* p, SPFLOAT* in, SPFLOAT* out);
int sp_wpkorg35_destroy(sp_wpkorg35** p);
