/*
 * Runs samples through one biquad whose coefficients are remade when a parameter changes. init
 * resets everything and takes the sample rate, which compute does not read again, so a new rate
 * needs a new init.
 */
#include "platform/soundpipe/sp_pareq.hpp"

int sp_pareq_create(sp_pareq** p) { return sp_module_create(p); }
int sp_pareq_destroy(sp_pareq** p) { return sp_module_destroy(p); }

int sp_pareq_init(sp_data* sp, sp_pareq* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_pareq{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

static void design(sp_pareq* p) {
    const double w = 2.0 * SP_PI * sp_clamp_hz(p->fc, p->sr) / p->sr;
    const double cw = std::cos(w);
    // A gain of exactly 0 would divide by zero; 1e-8 is a cut of 160 dB.
    const double a = std::sqrt(sp_clampd(p->v, 1e-8, 1e4));
    // The floor on q keeps this division finite when q is 0.
    const double alpha = std::sin(w) / (2.0 * sp_clampd(p->q, 1e-3, 1e3));
    // Rounds to the nearest mode, so 0.6 is a low shelf; modes other than 1 and 2 give the peak.
    const long mode = std::isfinite(p->mode) ? std::lround(p->mode) : 0;
    if (mode == 1 || mode == 2) {
        const double s = mode == 1 ? 1.0 : -1.0;  // the high shelf mirrors the low one
        const double r = 2.0 * std::sqrt(a) * alpha;
        p->bq.set(a * ((a + 1) - s * (a - 1) * cw + r), s * 2 * a * ((a - 1) - s * (a + 1) * cw),
                  a * ((a + 1) - s * (a - 1) * cw - r), (a + 1) + s * (a - 1) * cw + r,
                  -s * 2 * ((a - 1) + s * (a + 1) * cw), (a + 1) + s * (a - 1) * cw - r);
    } else {
        // At the centre the gain is the ratio of alpha * a to alpha / a, which is a squared, hence
        // v.
        p->bq.set(1 + alpha * a, -2 * cw, 1 - alpha * a, 1 + alpha / a, -2 * cw, 1 - alpha / a);
    }
}

int sp_pareq_compute(sp_data*, sp_pareq* p, SPFLOAT* in, SPFLOAT* out) {
    // The single | is needed: each sp_changed call also records the value it saw, and || would
    // skip the later ones after a first change.
    if (sp_changed(p->fc, p->lfc) | sp_changed(p->v, p->lv) | sp_changed(p->q, p->lq) |
        sp_changed(p->mode, p->lmode))
        design(p);
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
