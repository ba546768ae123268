/*
 * Turns the pan into an angle on a quarter circle and scales the input by its cosine and sine,
 * worked out anew on each call.
 */
#include "platform/soundpipe/sp_pan.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_pan_create(sp_pan** p) { return sp_module_create(p); }

int sp_pan_destroy(sp_pan** p) { return sp_module_destroy(p); }

int sp_pan_init(sp_data*, sp_pan* p) {
    p->pan = 0.0f;
    return SP_OK;
}

int sp_pan_compute(sp_data*, sp_pan* p, SPFLOAT* in, SPFLOAT* outL, SPFLOAT* outR) {
    // An infinite pan counts as the middle, not as a side.
    const double pan = std::isfinite(p->pan) ? sp_clamp(static_cast<double>(p->pan), -1.0, 1.0) : 0.0;
    // Maps -1..1 to 0..pi/2. The squares of cosine and sine add up to 1, which keeps the total
    // power constant.
    const double angle = (pan + 1.0) * SP_PI / 4.0;
    *outL = static_cast<SPFLOAT>(*in * std::cos(angle));
    *outR = static_cast<SPFLOAT>(*in * std::sin(angle));
    return SP_OK;
}
