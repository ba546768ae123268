#pragma once
// Comb filter: a delay loop of `looptime` seconds (fixed at init) whose recirculation gain makes
// an impulse fall by 60 dB in `revtime` seconds. The output is the delayed signal, so an impulse
// first comes out after one loop. A revtime of 0 or less (or not a number) gives a single echo;
// the gain never reaches 1, so no revtime can make the loop grow.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_comb {
    SPFLOAT revtime = 1.0f;
    SPFLOAT looptime = 0.1f;
    // Internal state.
    sp_delay_line line;
    std::size_t loop = 1;  // samples
    double loopSeconds = 0.1;  // what the loop really is, whatever `looptime` is set to later
    SPFLOAT revSeen = -1.0f;
    SPFLOAT coef = 0.0f;
};

int sp_comb_create(sp_comb** c);
int sp_comb_destroy(sp_comb** c);
int sp_comb_init(sp_data* sp, sp_comb* c, SPFLOAT looptime);
int sp_comb_compute(sp_data* sp, sp_comb* c, SPFLOAT* in, SPFLOAT* out);

// Recirculation gain of a loop of `looptime` seconds for a 60 dB fall in `revtime` seconds,
// kept below 1 (shared by the comb and the all-pass).
SPFLOAT sp_reverb_loop_gain(double looptime, double revtime);
// Loop length in samples for `looptime` seconds at `sr` (at least one sample).
std::size_t sp_reverb_loop_samples(double looptime, int sr);
