/*
 * Turns elapsed time into a position between two levels, with a trigger resetting the clock before
 * the output is formed.
 */
#include "platform/soundpipe/sp_line.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_line_create(sp_line** p) { return sp_module_create(p); }

int sp_line_destroy(sp_line** p) { return sp_module_destroy(p); }

int sp_line_init(sp_data* sp, sp_line* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->t = 0.0;
    return SP_OK;
}

int sp_line_compute(sp_data*, sp_line* p, SPFLOAT* trig, SPFLOAT* out) {
    if (trig && *trig != 0.0f) p->t = 0.0;
    // The negated test also catches a NaN duration, and keeps zero out of the division below.
    if (!(p->dur > 0.0f) || p->t >= p->dur) {
        *out = p->b;
    } else {
        *out = static_cast<SPFLOAT>(p->a + (p->b - p->a) * (p->t / p->dur));
        p->t += 1.0 / p->sr;
    }
    return SP_OK;
}
