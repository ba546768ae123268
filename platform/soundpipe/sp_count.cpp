/*
 * Keeps the count in a double that moves only on a non-zero trigger, while every call writes the
 * current value; init resets the value but leaves count and mode as set.
 */
#include "platform/soundpipe/sp_count.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_count_create(sp_count** p) { return sp_module_create(p); }

int sp_count_destroy(sp_count** p) { return sp_module_destroy(p); }

int sp_count_init(sp_data*, sp_count* p) {
    p->value = -1.0;
    return SP_OK;
}

int sp_count_compute(sp_data*, sp_count* p, SPFLOAT* trig, SPFLOAT* out) {
    if (trig && *trig != 0.0f) {
        const double n = std::isfinite(p->count) && p->count >= 1.0f ? std::floor(p->count) : 1.0;
        p->value += 1.0;
        // With count 4 the fifth trigger reaches 4 and gives 0 in mode 0, or 3 in any other mode.
        if (p->value >= n) p->value = p->mode == 0.0f ? 0.0 : n - 1.0;
    }
    *out = static_cast<SPFLOAT>(p->value);
    return SP_OK;
}
