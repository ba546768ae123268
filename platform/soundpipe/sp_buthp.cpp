#include "platform/soundpipe/sp_buthp.hpp"

int sp_buthp_create(sp_buthp** p) { return sp_module_create(p); }
int sp_buthp_destroy(sp_buthp** p) { return sp_module_destroy(p); }

int sp_buthp_init(sp_data* sp, sp_buthp* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_buthp{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_buthp_compute(sp_data*, sp_buthp* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq)) {
        const double c = sp_prewarp(sp_clamp_hz(p->freq, p->sr), p->sr);
        const double c2 = c * c;
        p->bq.set(1, -2, 1, 1 + std::numbers::sqrt2 * c + c2, 2 * (c2 - 1), 1 - std::numbers::sqrt2 * c + c2);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
