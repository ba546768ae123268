#include "platform/soundpipe/sp_butbp.hpp"

int sp_butbp_create(sp_butbp** p) { return sp_module_create(p); }
int sp_butbp_destroy(sp_butbp** p) { return sp_module_destroy(p); }

int sp_butbp_init(sp_data* sp, sp_butbp* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_butbp{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_butbp_compute(sp_data*, sp_butbp* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq) | sp_changed(p->bw, p->lbw)) {
        // Bilinear image of the analogue band-pass; a band narrower than 1 Hz would put the
        // poles on the unit circle.
        const double c = 1.0 / sp_prewarp(sp_clamp_hz(p->bw, p->sr), p->sr);
        const double d = 2.0 * std::cos(2.0 * SP_PI * sp_clamp_hz(p->freq, p->sr) / p->sr);
        p->bq.set(1, 0, -1, 1 + c, -c * d, c - 1);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
