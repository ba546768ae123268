#pragma once
// Band-limited triangle: the pulse oscillator's square (width 0.5) integrated, scaled so the
// triangle spans -amp..amp, with a small leak (5 Hz) that holds it around zero. It starts at -amp
// and rises for the first half of each cycle.
#include <memory>

#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_blsquare.hpp"

struct sp_bltriangle {
    SPFLOAT freq = 440.0f;
    SPFLOAT amp = 0.5f;
    std::shared_ptr<const sp_blsquare_tables> tables;
    double phase = 0.0;
    double state = -1.0;
    double leak = 1.0;
    SPFLOAT freqSeen = -1.0f;
    int level = -1;
};

int sp_bltriangle_create(sp_bltriangle** p);
int sp_bltriangle_destroy(sp_bltriangle** p);
int sp_bltriangle_init(sp_data* sp, sp_bltriangle* p);
// `in` is unused (may be null).
int sp_bltriangle_compute(sp_data* sp, sp_bltriangle* p, SPFLOAT* in, SPFLOAT* out);
