/*
 * Draws a new target and duration whenever the phase reaches 1, and interpolates between the last
 * two targets in between.
 */
#include "platform/soundpipe/sp_jitter.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_jitter_create(sp_jitter** p) { return sp_module_create(p); }

int sp_jitter_destroy(sp_jitter** p) { return sp_module_destroy(p); }

int sp_jitter_init(sp_data* sp, sp_jitter* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    // A full phase makes the first compute draw a segment, which starts from 0.
    p->phase = 1.0;
    p->inc = 0.0;
    p->from = p->to = 0.0;
    return SP_OK;
}

int sp_jitter_compute(sp_data* sp, sp_jitter* p, SPFLOAT*, SPFLOAT* out) {
    if (p->phase >= 1.0) {
        p->phase = 0.0;
        p->from = p->to;
        p->to = p->amp * (2.0 * sp_uniform(sp) - 1.0);
        const double lo = std::fmin(p->cpsMin, p->cpsMax), hi = std::fmax(p->cpsMin, p->cpsMax);
        const double cps = lo + (hi - lo) * sp_uniform(sp);
        // 4 Hz at 44100 Hz gives a segment of 11025 samples; an unusable frequency gives a zero
        // step, which holds the output at `from`.
        p->inc = std::isfinite(cps) && cps > 0 ? cps / p->sr : 0.0;
    }
    *out = static_cast<SPFLOAT>(p->from + (p->to - p->from) * p->phase);
    p->phase += p->inc;
    return SP_OK;
}
