#pragma once
// Band-limited sawtooth rising from -amp to amp once per cycle, read from the pulse oscillator's
// shared tables (no partial above half the rate). Frequencies at or above half the rate are silent.
#include <memory>

#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_blsquare.hpp"

struct sp_blsaw {
    SPFLOAT freq = 440.0f;
    SPFLOAT amp = 0.5f;
    std::shared_ptr<const sp_blsquare_tables> tables;
    double phase = 0.0;
    SPFLOAT freqSeen = -1.0f;
    int level = -1;
};

int sp_blsaw_create(sp_blsaw** p);
int sp_blsaw_destroy(sp_blsaw** p);
int sp_blsaw_init(sp_data* sp, sp_blsaw* p);
// `in` is unused (may be null).
int sp_blsaw_compute(sp_data* sp, sp_blsaw* p, SPFLOAT* in, SPFLOAT* out);
