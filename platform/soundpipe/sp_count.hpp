#pragma once
// Trigger counter: -1 before the first trigger, then 0, 1, ... at each non-zero trigger. Mode 0
// wraps to 0 after `count` - 1; mode 1 stops at `count` - 1. A count below 1 counts as 1.
#include "platform/soundpipe/sp_base.hpp"

struct sp_count {
    SPFLOAT count = 4.0f;
    SPFLOAT mode = 0.0f;
    double value = -1.0;
};

int sp_count_create(sp_count** p);
int sp_count_destroy(sp_count** p);
int sp_count_init(sp_data* sp, sp_count* p);
int sp_count_compute(sp_data* sp, sp_count* p, SPFLOAT* trig, SPFLOAT* out);
