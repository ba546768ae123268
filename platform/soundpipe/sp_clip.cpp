#include "platform/soundpipe/sp_clip.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_clip_create(sp_clip** c) { return sp_module_create(c); }

int sp_clip_destroy(sp_clip** c) { return sp_module_destroy(c); }

int sp_clip_init(sp_data*, sp_clip* c) {
    c->lim = 1.0f;
    return SP_OK;
}

int sp_clip_compute(sp_data*, sp_clip* c, SPFLOAT* in, SPFLOAT* out) {
    const SPFLOAT lim = c->lim;
    if (!(lim > 0.0f) || !std::isfinite(*in)) {
        *out = 0.0f;
        return SP_OK;
    }
    SPFLOAT x = *in / lim;
    SPFLOAT y;
    if (x >= 1.5f) {
        y = 1.0f;
    } else if (x <= -1.5f) {
        y = -1.0f;
    } else {
        y = x - (4.0f / 27.0f) * x * x * x;
    }
    *out = y * lim;
    return SP_OK;
}
