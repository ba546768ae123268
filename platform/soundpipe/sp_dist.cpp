#include "platform/soundpipe/sp_dist.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_dist_create(sp_dist** d) { return sp_module_create(d); }

int sp_dist_destroy(sp_dist** d) { return sp_module_destroy(d); }

int sp_dist_init(sp_data*, sp_dist* d) {
    *d = sp_dist{};
    return SP_OK;
}

int sp_dist_compute(sp_data*, sp_dist* d, SPFLOAT* in, SPFLOAT* out) {
    const double x = std::isfinite(*in) ? *in : 0.0;
    const double pg = d->pregain, s1 = d->shape1, s2 = d->shape2;
    // Divide through by e^(|x| pg) so no exponent is larger than needed; arguments are capped
    // well inside double range.
    auto ex = [](double v) { return std::exp(sp_clamp(v, -700.0, 700.0)); };
    double y;
    if (x >= 0) {
        y = (ex(x * s1) - ex(-x * (2.0 * pg + s2))) / (1.0 + ex(-2.0 * x * pg));
    } else {
        y = (ex(x * (2.0 * pg + s1)) - ex(-x * s2)) / (ex(2.0 * x * pg) + 1.0);
    }
    if (!std::isfinite(y)) y = 0.0;
    y = sp_clamp(y, -4.0, 4.0);
    *out = static_cast<SPFLOAT>(y * d->postgain);
    return SP_OK;
}
