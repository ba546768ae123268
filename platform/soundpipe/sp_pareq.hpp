#pragma once
// Parametric equaliser section (bilinear designs after Bristow-Johnson's cookbook).
// mode 0: peak or dip at `fc` with gain `v` there; mode 1: low shelf with gain `v` below `fc`;
// mode 2: high shelf with gain `v` above `fc`. Shelves pass sqrt(v) at `fc`; `q` 0.707 gives the
// steepest shelf without overshoot, higher values a resonant edge. `v` 1 is flat, 0 a full cut.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_pareq {
    SPFLOAT fc = 1000;   // centre or corner frequency in Hz
    SPFLOAT v = 1;       // linear gain, 0..10
    SPFLOAT q = 0.707f;  // quality factor
    SPFLOAT mode = 0;    // 0 peak, 1 low shelf, 2 high shelf

    // Internal: sample rate, the field values the coefficients were made for, the section.
    double sr = 44100;
    SPFLOAT lfc = SP_UNSET, lv = SP_UNSET, lq = SP_UNSET, lmode = SP_UNSET;
    sp_biquad bq;
};

int sp_pareq_create(sp_pareq** p);
int sp_pareq_init(sp_data* sp, sp_pareq* p);
int sp_pareq_compute(sp_data* sp, sp_pareq* p, SPFLOAT* in, SPFLOAT* out);
int sp_pareq_destroy(sp_pareq** p);
