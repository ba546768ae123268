#include "platform/soundpipe/sp_eqfil.hpp"

int sp_eqfil_create(sp_eqfil** p) { return sp_module_create(p); }
int sp_eqfil_destroy(sp_eqfil** p) { return sp_module_destroy(p); }

int sp_eqfil_init(sp_data* sp, sp_eqfil* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_eqfil{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_eqfil_compute(sp_data*, sp_eqfil* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq) | sp_changed(p->bw, p->lbw) | sp_changed(p->gain, p->lgain)) {
        // All-pass A(z) = (c - d(1+c) z^-1 + z^-2) / (1 - d(1+c) z^-1 + c z^-2) turns by pi at the
        // centre; H = ((1 + K) + (1 - K) A) / 2.
        const double t = sp_prewarp(sp_clamp_hz(p->bw, p->sr), p->sr);
        const double c = (1.0 - t) / (1.0 + t);
        const double d = std::cos(2.0 * SP_PI * sp_clamp_hz(p->freq, p->sr) / p->sr);
        const double k = sp_clampd(p->gain, 0.0, 1e4);
        const double hi = 0.5 * (1.0 + k), lo = 0.5 * (1.0 - k);
        const double a1 = -d * (1.0 + c);
        p->bq.set(hi + lo * c, a1, hi * c + lo, 1.0, a1, c);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
