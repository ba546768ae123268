#pragma once
// Half-cycle phase distortion: bends a phase of 0..1 so that the first half of the cycle is
// squeezed (amount > 0) or stretched (amount < 0) against the second, the knee moving from the
// middle of the input towards its start or end; the output still runs 0..1 once per cycle, so a
// table read with it keeps its pitch and changes its shape. Amount 0 passes the phase unchanged.
// Decided here: amounts are held to -0.999..0.999 (the ends would put the knee on the cycle's
// edge), and an amount that is not a number counts as 0.
#include "platform/soundpipe/sp_base.hpp"

struct sp_pdhalf {
    SPFLOAT amount = 0.0f;
};

int sp_pdhalf_create(sp_pdhalf** p);
int sp_pdhalf_destroy(sp_pdhalf** p);
int sp_pdhalf_init(sp_data* sp, sp_pdhalf* p);
// in: a phase 0..1 (taken modulo 1); out: the bent phase 0..1.
int sp_pdhalf_compute(sp_data* sp, sp_pdhalf* p, SPFLOAT* in, SPFLOAT* out);
