/*
 * Ramps from one random value to the next as the phase runs from 0 to 1.
 */
#include "platform/soundpipe/sp_randi.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_randi_create(sp_randi** p) { return sp_module_create(p); }

int sp_randi_destroy(sp_randi** p) { return sp_module_destroy(p); }

int sp_randi_init(sp_data* sp, sp_randi* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->phase = 0.0;
    p->started = false;
    return SP_OK;
}

int sp_randi_compute(sp_data* sp, sp_randi* p, SPFLOAT*, SPFLOAT* out) {
    // The first two draws wait for the first compute call, so min and max set after init already
    // apply.
    if (!p->started) {
        p->started = true;
        p->from = p->min + (p->max - p->min) * sp_uniform(sp);
        p->to = p->min + (p->max - p->min) * sp_uniform(sp);
    }
    if (p->phase >= 1.0) {
        p->phase -= std::floor(p->phase);
        // The old target becomes the new start, which keeps the output continuous across segments.
        p->from = p->to;
        p->to = p->min + (p->max - p->min) * sp_uniform(sp);
    }
    *out = static_cast<SPFLOAT>(p->from + (p->to - p->from) * p->phase);
    if (std::isfinite(p->freq) && p->freq > 0) p->phase += static_cast<double>(p->freq) / p->sr;
    return SP_OK;
}
