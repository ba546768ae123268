#pragma once
// Variable delay with feedback whose delay-time changes are crossfaded over `interp` samples, so a
// new time never clicks. `del` is held to 1 sample .. `maxdel`; feedback to -0.999..0.999.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_smoothdelay {
    SPFLOAT del = 0.5f;
    SPFLOAT maxdel = 1.0f;
    SPFLOAT feedback = 0.0f;
    sp_delay_line line;
    int sr = 44100;
    std::size_t interp = 1024;
    double current = -1.0, target = -1.0;  // delays in samples
    std::size_t fadeLeft = 0;
};

int sp_smoothdelay_create(sp_smoothdelay** p);
int sp_smoothdelay_destroy(sp_smoothdelay** p);
int sp_smoothdelay_init(sp_data* sp, sp_smoothdelay* p, SPFLOAT maxdel, std::size_t interp);
int sp_smoothdelay_compute(sp_data* sp, sp_smoothdelay* p, SPFLOAT* in, SPFLOAT* out);
