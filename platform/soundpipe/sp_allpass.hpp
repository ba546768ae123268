#pragma once
// Schroeder all-pass: a loop of `looptime` seconds (fixed at init) with the feedback gain that
// makes it ring down by 60 dB in `revtime` seconds, and the matching feed-forward, so every
// frequency passes at unit gain (a reverb with a flat frequency response).
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_allpass {
    SPFLOAT revtime = 0.5f;
    SPFLOAT looptime = 0.1f;
    sp_reverb_loop state;
};

int sp_allpass_create(sp_allpass** ap);
int sp_allpass_destroy(sp_allpass** ap);
int sp_allpass_init(sp_data* sp, sp_allpass* ap, SPFLOAT looptime);
int sp_allpass_compute(sp_data* sp, sp_allpass* ap, SPFLOAT* in, SPFLOAT* out);
