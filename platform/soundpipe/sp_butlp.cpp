#include "platform/soundpipe/sp_butlp.hpp"

int sp_butlp_create(sp_butlp** p) { return sp_module_create(p); }
int sp_butlp_destroy(sp_butlp** p) { return sp_module_destroy(p); }

int sp_butlp_init(sp_data* sp, sp_butlp* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_butlp{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_butlp_compute(sp_data*, sp_butlp* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq)) {
        const double c = 1.0 / sp_prewarp(sp_clamp_hz(p->freq, p->sr), p->sr);
        const double c2 = c * c;
        p->bq.set(1, 2, 1, 1 + std::numbers::sqrt2 * c + c2, 2 * (1 - c2), 1 - std::numbers::sqrt2 * c + c2);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
