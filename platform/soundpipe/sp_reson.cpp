#include "platform/soundpipe/sp_reson.hpp"

int sp_reson_create(sp_reson** p) { return sp_module_create(p); }
int sp_reson_destroy(sp_reson** p) { return sp_module_destroy(p); }

int sp_reson_init(sp_data* sp, sp_reson* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_reson{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_reson_compute(sp_data*, sp_reson* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq) | sp_changed(p->bw, p->lbw)) {
        // 1 / (1 - c2 z^-1 + c3 z^-2): |A|^2 = (1 - c3)^2 + c2^2 - 2 c2 (1 + c3) u + 4 c3 u^2 in
        // u = cos w; its minimum, inside [-1, 1] or at an end, sets the peak.
        const double r = std::exp(-SP_PI * sp_clamp_hz(p->bw, p->sr) / p->sr);
        const double c3 = r * r;
        const double c2 = 2.0 * r * std::cos(2.0 * SP_PI * sp_clamp_hz(p->freq, p->sr) / p->sr);
        const double u = c2 * (1.0 + c3) / (4.0 * c3);
        const double peak = std::fabs(u) <= 1.0 ? (1.0 - c3) * std::sqrt(1.0 - c2 * c2 / (4.0 * c3))
                                                : std::min(std::fabs(1.0 - c2 + c3), std::fabs(1.0 + c2 + c3));
        p->bq.set(peak, 0, 0, 1, -c2, c3);
    }
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
