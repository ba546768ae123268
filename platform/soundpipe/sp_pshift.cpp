/*
 * Writes each input to a delay line and mixes two reads of it whose shared delay drifts and wraps
 * within the window. The drift per sample sets the pitch ratio.
 */
#include "platform/soundpipe/sp_pshift.hpp"

#include <cmath>

namespace {
constexpr double kMaxWindow = 10000.0;
}

int sp_pshift_create(sp_pshift** p) { return sp_module_create(p); }

int sp_pshift_destroy(sp_pshift** p) { return sp_module_destroy(p); }

int sp_pshift_init(sp_data*, sp_pshift* p) {
    *p = sp_pshift{};
    // The second tap reads up to just under twice the largest window plus 1.
    p->line.alloc(static_cast<std::size_t>(2 * kMaxWindow) + 2);
    return SP_OK;
}

int sp_pshift_compute(sp_data*, sp_pshift* p, SPFLOAT* in, SPFLOAT* out) {
    const SPFLOAT x = std::isfinite(*in) ? *in : 0.0f;
    // Written before the bypass below, so the history stays current while the window is off.
    p->line.write(x);
    const double w = std::isfinite(p->window) ? std::fmin(p->window, kMaxWindow) : 0.0;
    if (!(w >= 1.0)) {
        *out = x;
        return SP_OK;
    }
    if (p->shift != p->shiftSeen) {
        p->shiftSeen = p->shift;
        double s = std::isfinite(p->shift) ? sp_clamp<double>(p->shift, -48.0, 48.0) : 0.0;
        // An octave up gives 1 - 2 = -1: the delay shrinks one sample per sample, reading at
        // double speed.
        p->step = 1.0 - std::exp2(s / 12.0);
    }
    double d = std::fmod(p->pos + p->step, w);
    if (d < 0) d += w;
    p->pos = d;
    const double xf = std::isfinite(p->xfade) ? p->xfade : 0.0;
    const double fade = xf > 0.0 ? std::fmin(d / xf, 1.0) : 1.0;
    // read(1) is the sample just written: delay d is read_linear(d + 1).
    const double a = p->line.read_linear(d + 1.0);
    const double b = p->line.read_linear(d + w + 1.0);
    *out = static_cast<SPFLOAT>(a * fade + b * (1.0 - fade));
    return SP_OK;
}
