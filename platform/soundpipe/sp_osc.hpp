#pragma once
// Table oscillator: reads one cycle stored in an sp_ftbl, with linear interpolation between
// points, at `freq` Hz and gain `amp`. The table is read, never copied; a table of 0 points (or
// none) plays silence. init allocates nothing, so it may run again for each new note.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_osc {
    SPFLOAT freq = 440.0f;
    SPFLOAT amp = 0.2f;
    SPFLOAT iphs = 0.0f;  // start phase, 0..1
    sp_ftbl* tbl = nullptr;
    double phase = 0.0;  // 0..1
    // The phase increment per sample, remade only when the frequency or the rate changes.
    SPFLOAT freqSeen = SP_UNSET;
    int srSeen = 0;
    double inc = 0.0;
};

int sp_osc_create(sp_osc** osc);
int sp_osc_destroy(sp_osc** osc);
int sp_osc_init(sp_data* sp, sp_osc* osc, sp_ftbl* ft, SPFLOAT iphs);
// `in` is unused (may be null).
int sp_osc_compute(sp_data* sp, sp_osc* osc, SPFLOAT* in, SPFLOAT* out);
// The next n samples into out[0..n), as n calls of sp_osc_compute would give them.
int sp_osc_compute_block(sp_data* sp, sp_osc* osc, SPFLOAT* out, std::size_t n);
// Leaves the oscillator as sp_osc_compute_block over n samples would, computing no values.
int sp_osc_skip(sp_data* sp, sp_osc* osc, std::size_t n);
