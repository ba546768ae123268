#include "platform/soundpipe/sp_butbr.hpp"

int sp_butbr_create(sp_butbr** p) { return sp_module_create(p); }
int sp_butbr_destroy(sp_butbr** p) { return sp_module_destroy(p); }

int sp_butbr_init(sp_data* sp, sp_butbr* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_butbr{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_butbr_compute(sp_data*, sp_butbr* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq) | sp_changed(p->bw, p->lbw)) {
        const double c = sp_prewarp(sp_clamp_hz(p->bw, p->sr), p->sr);
        const double d = 2.0 * std::cos(2.0 * SP_PI * sp_clamp_hz(p->freq, p->sr) / p->sr);
        p->bq.set(1, -d, 1, 1 + c, -d, 1 - c);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
