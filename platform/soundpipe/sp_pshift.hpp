#pragma once
// Pitch shifter by two crossfaded delay taps: the tap's delay sweeps through a window of
// `window` samples at the rate that transposes by `shift` semitones, and when it wraps the
// second tap, one window further back, takes over over `xfade` samples. Window is held to
// 1..10000 samples (below 1 the input passes unchanged); a crossfade of 0 switches hard. As
// with any such shifter, the result lands on a grid spaced by the sweep's repetition rate
// (sr * |1 - 2^(shift/12)| / window Hz) around the input frequency: longer windows are finer.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_pshift {
    SPFLOAT shift = 0.0f;
    SPFLOAT window = 1024.0f;
    SPFLOAT xfade = 512.0f;
    // Internal state.
    sp_delay_line line;
    double pos = 0.0;  // current delay of the first tap, 0..window
    SPFLOAT shiftSeen = 0.0f;
    double step = 0.0;  // change of the delay per sample
};

int sp_pshift_create(sp_pshift** p);
int sp_pshift_destroy(sp_pshift** p);
int sp_pshift_init(sp_data* sp, sp_pshift* p);
int sp_pshift_compute(sp_data* sp, sp_pshift* p, SPFLOAT* in, SPFLOAT* out);
