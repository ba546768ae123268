#pragma once
// Variable delay with feedback: the output is the input delayed by `del` seconds (fractional,
// interpolated; clamped to 0..maxdel), and `feedback` of the output is fed back into the line.
// Below one sample the delay blends the current input with the previous sample. Feedback is held
// inside -0.999..0.999 so the loop always decays. sp_vdelay_reset empties the delay memory.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_vdelay {
    SPFLOAT del = 0.0f;
    SPFLOAT maxdel = 1.0f;
    SPFLOAT feedback = 0.0f;
    // Internal state.
    sp_delay_line line;
    int sr = 44100;
};

int sp_vdelay_create(sp_vdelay** vd);
int sp_vdelay_destroy(sp_vdelay** vd);
int sp_vdelay_init(sp_data* sp, sp_vdelay* vd, SPFLOAT maxdel);
int sp_vdelay_compute(sp_data* sp, sp_vdelay* vd, SPFLOAT* in, SPFLOAT* out);
int sp_vdelay_reset(sp_data* sp, sp_vdelay* vd);
