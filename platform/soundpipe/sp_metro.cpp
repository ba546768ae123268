/*
 * Accumulates phase at the set frequency and outputs a single 1 each time it completes a cycle.
 */
#include "platform/soundpipe/sp_metro.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_metro_create(sp_metro** p) { return sp_module_create(p); }

int sp_metro_destroy(sp_metro** p) { return sp_module_destroy(p); }

int sp_metro_init(sp_data* sp, sp_metro* p) {
    p->freq = 2.0f;
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    // Starting at a full cycle puts the first tick on the first sample.
    p->phase = 1.0;
    return SP_OK;
}

int sp_metro_compute(sp_data*, sp_metro* p, SPFLOAT*, SPFLOAT* out) {
    *out = 0.0f;
    if (p->phase >= 1.0) {
        *out = 1.0f;
        // Keeping the fraction stops rounding to whole samples from accumulating as drift.
        p->phase -= std::floor(p->phase);
    }
    if (std::isfinite(p->freq) && p->freq > 0) p->phase += static_cast<double>(p->freq) / p->sr;
    return SP_OK;
}
