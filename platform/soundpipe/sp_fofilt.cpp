#include "platform/soundpipe/sp_fofilt.hpp"

#include <complex>

int sp_fofilt_create(sp_fofilt** p) { return sp_module_create(p); }
int sp_fofilt_destroy(sp_fofilt** p) { return sp_module_destroy(p); }

int sp_fofilt_init(sp_data* sp, sp_fofilt* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_fofilt{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

// Pole radius of a time constant; 0 s is no resonator at all.
static double radius(SPFLOAT seconds, double sr) {
    const double t = sp_clampd(seconds, 0.0, 1.0);
    return t > 0.0 ? std::exp(-1.0 / (t * sr)) : 0.0;
}

static void design(sp_fofilt* p) {
    const double w = 2.0 * SP_PI * sp_clamp_hz(p->freq, p->sr) / p->sr;
    const double rd = radius(p->dec, p->sr);
    double ra = radius(p->atk, p->sr);
    if (std::fabs(rd - ra) < 1e-7) ra = rd - 1e-7;  // the limit of nearly equal times
    // R^n sin(w n): R sin w z^-1 / (1 - 2 R cos w z^-1 + R^2 z^-2).
    const std::complex<double> z1 = std::polar(1.0, -w);
    auto response = [&](double r) { return r * std::sin(w) * z1 / (1.0 - 2.0 * r * std::cos(w) * z1 + r * r * z1 * z1); };
    const double gain = std::abs(response(rd) - response(ra));
    p->scale = gain > 1e-12 ? 1.0 / gain : 0.0;
    p->decay.set(0, rd * std::sin(w), 0, 1, -2.0 * rd * std::cos(w), rd * rd);
    p->attack.set(0, ra * std::sin(w), 0, 1, -2.0 * ra * std::cos(w), ra * ra);
}

int sp_fofilt_compute(sp_data*, sp_fofilt* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq) | sp_changed(p->atk, p->latk) | sp_changed(p->dec, p->ldec)) design(p);
    const double x = *in;
    *out = SPFLOAT(p->scale * (p->decay.tick(x) - p->attack.tick(x)));
    return SP_OK;
}
