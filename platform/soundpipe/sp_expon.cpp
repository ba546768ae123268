/*
 * Evaluates the curve directly from the elapsed time on each call rather than multiplying up a
 * state, so changes to a, b or dur take effect at once and rounding does not build up in the
 * level.
 */
#include "platform/soundpipe/sp_expon.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_expon_create(sp_expon** p) { return sp_module_create(p); }

int sp_expon_destroy(sp_expon** p) { return sp_module_destroy(p); }

namespace {
double awayFromZero(double x, double sign) {
    // A value of the wrong sign, zero or NaN fails this comparison and is replaced: a = 1 with b =
    // -0.5 runs to 1e-6.
    if (x * sign > 1e-6) return x;
    return sign < 0 ? -1e-6 : 1e-6;
}
}  // namespace

int sp_expon_init(sp_data* sp, sp_expon* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->t = 0.0;
    return SP_OK;
}

int sp_expon_compute(sp_data*, sp_expon* p, SPFLOAT* trig, SPFLOAT* out) {
    if (trig && *trig != 0.0f) p->t = 0.0;
    const double sign = p->a < 0 ? -1.0 : 1.0;
    const double a = awayFromZero(p->a, sign), b = awayFromZero(p->b, sign);
    // The negated comparison also sends a NaN duration straight to b.
    if (!(p->dur > 0.0f) || p->t >= p->dur) {
        *out = static_cast<SPFLOAT>(b);
    } else {
        *out = static_cast<SPFLOAT>(a * std::pow(b / a, p->t / p->dur));
        // Time advances after the output, so the first sample is a itself.
        p->t += 1.0 / p->sr;
    }
    return SP_OK;
}
