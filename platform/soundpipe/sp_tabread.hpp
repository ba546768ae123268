#pragma once
// Table reader: the value of an sp_ftbl at a fractional position, interpolated linearly between
// the two neighbouring points. `mode` 1 reads `index` (and `offset`) as a fraction of the table,
// 0..1; mode 0 reads them as raw point numbers. The mode is read at every compute, so a reader
// may be switched after init. With `wrap` set the position wraps around the table; without it
// the position is held inside the table (below 0 reads the first point, past the end the last).
// A missing or empty table reads 0, so no position ever reads outside the table.
#include "platform/soundpipe/sp_base.hpp"

struct sp_tabread {
    SPFLOAT index = 0.0f;
    SPFLOAT offset = 0.0f;
    SPFLOAT wrap = 0.0f;
    int mode = 1;
    sp_ftbl* ft = nullptr;
};

int sp_tabread_create(sp_tabread** p);
int sp_tabread_destroy(sp_tabread** p);
int sp_tabread_init(sp_data* sp, sp_tabread* p, sp_ftbl* ft, int mode);
// `in` is unused (may be null).
int sp_tabread_compute(sp_data* sp, sp_tabread* p, SPFLOAT* in, SPFLOAT* out);
