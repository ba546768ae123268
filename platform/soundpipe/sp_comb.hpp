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
    sp_reverb_loop state;
};

int sp_comb_create(sp_comb** c);
int sp_comb_destroy(sp_comb** c);
int sp_comb_init(sp_data* sp, sp_comb* c, SPFLOAT looptime);
int sp_comb_compute(sp_data* sp, sp_comb* c, SPFLOAT* in, SPFLOAT* out);
