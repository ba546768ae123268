#include "platform/soundpipe/sp_tbvcf.hpp"

int sp_tbvcf_create(sp_tbvcf** p) { return sp_module_create(p); }
int sp_tbvcf_destroy(sp_tbvcf** p) { return sp_module_destroy(p); }

int sp_tbvcf_init(sp_data* sp, sp_tbvcf* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_tbvcf{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_tbvcf_compute(sp_data*, sp_tbvcf* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->fco, p->lfco)) p->ladder.setG(sp_prewarp(sp_clamp_hz(p->fco, p->sr), p->sr));
    if (sp_changed(p->dist, p->ldist)) p->drive.set(sp_clampd(p->dist, 0.0, 4.0));
    const double k = 4.0 * sp_clampd(p->res, 0.0, 2.0);
    // t (1 + a t / 2) with t = tanh y: unity slope at rest keeps `res` calibrated, the square
    // term lifts one half-wave, and the feedback stays within [-1, 1.5].
    const double a = 0.5 * sp_clampd(p->asym, 0.0, 1.0);
    auto fb = [a](double y) {
        const double t = sp_tanh(y);
        return t * (1.0 + a * t);
    };
    auto drive = [p](double u) { return p->drive.soft(u); };
    *out = SPFLOAT(p->ladder.tick(*in, k, fb, drive) * p->drive.makeup);
    return SP_OK;
}
