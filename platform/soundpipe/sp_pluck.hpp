#pragma once
// Plucked string after Karplus and Strong: a loop of white noise through a two-point average,
// read at the fractional delay that puts the loop at `freq`. init builds the loop for its lowest
// frequency `ifreq` (allocating only there); lower requests are raised by octaves until they reach
// it. A non-zero trigger refills the loop with fresh noise (a new pluck); `amp` scales the
// output, through a DC blocker (the loop keeps the noise's DC for ever). Frequencies that are
// not positive numbers play at `ifreq`.
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_pluck {
    SPFLOAT freq = 110.0f;
    SPFLOAT amp = 0.5f;
    SPFLOAT ifreq = 110.0f;
    sp_delay_line line;
    SPFLOAT last = 0.0f;  // the loop's previous reading, for the average
    SPFLOAT dcIn = 0.0f, dcOut = 0.0f;  // the output's DC blocker
};

int sp_pluck_create(sp_pluck** p);
int sp_pluck_destroy(sp_pluck** p);
int sp_pluck_init(sp_data* sp, sp_pluck* p, SPFLOAT ifreq);
int sp_pluck_compute(sp_data* sp, sp_pluck* p, SPFLOAT* trig, SPFLOAT* out);
