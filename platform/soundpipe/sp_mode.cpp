/*
 * Recomputes the band-pass coefficients when `freq` or `q` changes, then filters one sample
 * through the biquad.
 */
#include "platform/soundpipe/sp_mode.hpp"

int sp_mode_create(sp_mode** p) { return sp_module_create(p); }
int sp_mode_destroy(sp_mode** p) { return sp_module_destroy(p); }

int sp_mode_init(sp_data* sp, sp_mode* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_mode{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_mode_compute(sp_data*, sp_mode* p, SPFLOAT* in, SPFLOAT* out) {
    // A single | runs both checks, where || would skip the second.
    if (sp_changed(p->freq, p->lfreq) | sp_changed(p->q, p->lq)) {
        const double w = 2.0 * SP_PI * sp_clamp_hz(p->freq, p->sr) / p->sr;
        const double sw = std::sin(w);
        const double alpha = sw / (2.0 * sp_clampd(p->q, 1e-3, 1e5));
        // Gain at the peak is 0.5 * sw / alpha, which reduces to q.
        p->bq.set(0.5 * sw, 0, -0.5 * sw, 1 + alpha, -2.0 * std::cos(w), 1 - alpha);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
