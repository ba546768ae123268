/*
 * Follows the level of a signal: init turns the half-power point into two coefficients, and
 * compute smooths the squared input with them and returns the root.
 */
#include "platform/soundpipe/sp_rms.hpp"

#include <algorithm>
#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_rms_create(sp_rms** r) { return sp_module_create(r); }

int sp_rms_destroy(sp_rms** r) { return sp_module_destroy(r); }

int sp_rms_init(sp_data* sp, sp_rms* r) {
    if (!sp || !r) return SP_NOT_OK;
    const double sr = sp->sr > 0 ? sp->sr : 44100;
    const double hp = std::isfinite(r->ihp) && r->ihp > 0 ? std::min<double>(r->ihp, sr / 4) : 10.0;
    r->c2 = sp_onepole_coef(hp, sr);
    // The coefficients sum to 1, so a constant input x settles at exactly x * x before the root.
    r->c1 = 1.0 - r->c2;
    r->ms = 0.0;
    return SP_OK;
}

int sp_rms_compute(sp_data*, sp_rms* r, SPFLOAT* in, SPFLOAT* out) {
    const double x = std::isfinite(*in) ? *in : 0.0;
    r->ms = sp_flush(r->c1 * x * x + r->c2 * r->ms);
    *out = static_cast<SPFLOAT>(std::sqrt(r->ms));
    return SP_OK;
}
