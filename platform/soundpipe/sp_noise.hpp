#pragma once
// White noise: independent samples spread evenly over -amp..amp, from the context's generator
// (so a seeded context repeats its noise).
#include "platform/soundpipe/sp_base.hpp"

struct sp_noise {
    SPFLOAT amp = 1.0f;
};

int sp_noise_create(sp_noise** p);
int sp_noise_destroy(sp_noise** p);
int sp_noise_init(sp_data* sp, sp_noise* p);
// `in` is unused (may be null).
int sp_noise_compute(sp_data* sp, sp_noise* p, SPFLOAT* in, SPFLOAT* out);

// One uniform sample of -1..1 from the context's generator (its 24 high bits), for the kit's
// noise-driven modules.
SPFLOAT sp_noise_sample(sp_data* sp);
