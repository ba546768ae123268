#pragma once
// Chowning's reverb: three Schroeder all-passes in series (gain 0.7) diffuse the input into four
// parallel combs whose recirculation gives a decay of about two seconds; the output is the combs'
// sum (reverberation only, no dry signal). Loop lengths are the classic ones of the design at
// 25 kHz, scaled to the context's rate. Mono in, mono out; no public fields.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_jcrev {
    sp_delay_line ap[3];
    std::size_t apLen[3] = {1, 1, 1};
    sp_delay_line comb[4];
    std::size_t combLen[4] = {1, 1, 1, 1};
    SPFLOAT combGain[4] = {0, 0, 0, 0};
};

int sp_jcrev_create(sp_jcrev** j);
int sp_jcrev_destroy(sp_jcrev** j);
int sp_jcrev_init(sp_data* sp, sp_jcrev* j);
int sp_jcrev_compute(sp_data* sp, sp_jcrev* j, SPFLOAT* in, SPFLOAT* out);
