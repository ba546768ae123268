#include "platform/soundpipe/sp_panst.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
// sin on [0, pi/2] by its Taylor polynomial to x^9 (error below 4e-6): the auto-panner moves the
// pan every sample, and two library calls per frame would cost more than the rest of the panner.
SPFLOAT sinQuarter(SPFLOAT x) {
    const SPFLOAT x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
}
}  // namespace

int sp_panst_create(sp_panst** p) { return sp_module_create(p); }

int sp_panst_destroy(sp_panst** p) { return sp_module_destroy(p); }

int sp_panst_init(sp_data*, sp_panst* p) {
    p->pan = 0.0f;
    return SP_OK;
}

int sp_panst_compute(sp_data*, sp_panst* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    SPFLOAT pan = std::isfinite(p->pan) ? sp_clamp(p->pan, -1.0f, 1.0f) : 0.0f;
    SPFLOAT l = *inL, r = *inR;
    SPFLOAT a = std::fabs(pan) * static_cast<SPFLOAT>(SP_PI / 2.0);
    SPFLOAT keep = sinQuarter(static_cast<SPFLOAT>(SP_PI / 2.0) - a), move = sinQuarter(a);
    if (pan < 0) {
        *outL = l + move * r;
        *outR = keep * r;
    } else {
        *outL = keep * l;
        *outR = r + move * l;
    }
    return SP_OK;
}
