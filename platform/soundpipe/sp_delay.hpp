#pragma once
// Fixed delay with feedback: the output is the input `time` seconds ago (whole samples, at least
// one) plus the fed-back output times `feedback`; only the delayed signal comes out. Feedback is
// held to -0.999..0.999.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_delay {
    SPFLOAT time = 1.0f;
    SPFLOAT feedback = 0.0f;
    sp_delay_line line;
    std::size_t samples = 1;
};

int sp_delay_create(sp_delay** p);
int sp_delay_destroy(sp_delay** p);
int sp_delay_init(sp_data* sp, sp_delay* p, SPFLOAT time);
int sp_delay_compute(sp_data* sp, sp_delay* p, SPFLOAT* in, SPFLOAT* out);
