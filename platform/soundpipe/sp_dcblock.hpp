#pragma once
// DC blocker: a first-order high-pass with its half-power point at 10 Hz, so offsets die within
// tens of milliseconds while the bass passes (-0.3 dB at 40 Hz). It has no fields.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_dcblock {
    // Internal: the section.
    sp_first_order bq;
};

int sp_dcblock_create(sp_dcblock** p);
int sp_dcblock_init(sp_data* sp, sp_dcblock* p);
int sp_dcblock_compute(sp_data* sp, sp_dcblock* p, SPFLOAT* in, SPFLOAT* out);
// The next n samples, as n calls of sp_dcblock_compute would give them (out may be in).
int sp_dcblock_compute_block(sp_data* sp, sp_dcblock* p, const SPFLOAT* in, SPFLOAT* out, std::size_t n);
int sp_dcblock_destroy(sp_dcblock** p);
