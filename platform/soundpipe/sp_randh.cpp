/*
 * Holds one random value while a phase accumulator climbs to 1, then draws the next.
 */
#include "platform/soundpipe/sp_randh.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_randh_create(sp_randh** p) { return sp_module_create(p); }

int sp_randh_destroy(sp_randh** p) { return sp_module_destroy(p); }

int sp_randh_init(sp_data* sp, sp_randh* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->phase = 1.0;
    p->value = 0.0f;
    return SP_OK;
}

int sp_randh_compute(sp_data* sp, sp_randh* p, SPFLOAT*, SPFLOAT* out) {
    if (p->phase >= 1.0) {
        // Keeping the fraction preserves the average rate; if several periods pass within one
        // sample, there is still one draw.
        p->phase -= std::floor(p->phase);
        p->value = static_cast<SPFLOAT>(p->min + (p->max - p->min) * sp_uniform(sp));
    }
    if (std::isfinite(p->freq) && p->freq > 0) p->phase += static_cast<double>(p->freq) / p->sr;
    *out = p->value;
    return SP_OK;
}
