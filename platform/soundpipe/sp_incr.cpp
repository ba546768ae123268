/*
 * Keeps a running value that changes only on a non-zero trigger and is output on every call.
 */
#include "platform/soundpipe/sp_incr.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_incr_create(sp_incr** p) { return sp_module_create(p); }

int sp_incr_destroy(sp_incr** p) { return sp_module_destroy(p); }

int sp_incr_init(sp_data*, sp_incr* p, SPFLOAT value) {
    p->value = value;
    return SP_OK;
}

int sp_incr_compute(sp_data*, sp_incr* p, SPFLOAT* trig, SPFLOAT* out) {
    if (trig && *trig != 0.0f) {
        // With the defaults 0 goes to 1 and stays there; a negative step counts down to min.
        p->value += p->step;
        if (p->value > p->max) p->value = p->max;
        if (p->value < p->min) p->value = p->min;
    }
    *out = static_cast<SPFLOAT>(p->value);
    return SP_OK;
}
