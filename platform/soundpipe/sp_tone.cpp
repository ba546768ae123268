#include "platform/soundpipe/sp_tone.hpp"

int sp_tone_create(sp_tone** p) { return sp_module_create(p); }
int sp_tone_destroy(sp_tone** p) { return sp_module_destroy(p); }

int sp_tone_init(sp_data* sp, sp_tone* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_tone{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_tone_compute(sp_data*, sp_tone* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->hp, p->lhp)) {
        // y = (1 - c) x + c y1 with c the root of c^2 - 2bc + 1 = 0, b = 2 - cos w, which puts
        // |H|^2 = 1/2 at w; b^2 - 1 is formed from 1 - cos w to stay exact at low frequencies.
        const double w = 2.0 * SP_PI * sp_clamp_hz(p->hp, p->sr) / p->sr;
        const double s = std::sin(0.5 * w);
        const double bm1 = 2.0 * s * s;
        const double c = 1.0 + bm1 - std::sqrt(bm1 * (2.0 + bm1));
        p->bq.b0 = 1.0 - c;
        p->bq.c = c;
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
