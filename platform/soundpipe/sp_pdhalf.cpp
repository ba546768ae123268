/*
 * Maps one phase sample per call through two straight segments that meet at the knee, keeping no
 * state between calls beyond the amount.
 */
#include "platform/soundpipe/sp_pdhalf.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_pdhalf_create(sp_pdhalf** p) { return sp_module_create(p); }

int sp_pdhalf_destroy(sp_pdhalf** p) { return sp_module_destroy(p); }

int sp_pdhalf_init(sp_data*, sp_pdhalf* p) {
    p->amount = 0.0f;
    return SP_OK;
}

int sp_pdhalf_compute(sp_data*, sp_pdhalf* p, SPFLOAT* in, SPFLOAT* out) {
    double x = std::isfinite(*in) ? static_cast<double>(*in) : 0.0;
    x -= std::floor(x);
    const double a = std::isfinite(p->amount) ? sp_clamp(static_cast<double>(p->amount), -0.999, 0.999) : 0.0;
    // The input point that maps to the middle of the output cycle.
    const double knee = 0.5 * (1.0 - a);
    // Amount 0.5 puts the knee at 0.25, so 0.125 maps to 0.25 and 0.625 to 0.75.
    const double y = x < knee ? 0.5 * x / knee : 0.5 + 0.5 * (x - knee) / (1.0 - knee);
    *out = static_cast<SPFLOAT>(y >= 1.0 ? 0.0 : y);
    return SP_OK;
}
