/*
 * Maps the fields to ladder and drive settings, redoing the costly tangent and tanh only when
 * their field changes.
 */
#include "platform/soundpipe/sp_lpf18.hpp"

int sp_lpf18_create(sp_lpf18** p) { return sp_module_create(p); }
int sp_lpf18_destroy(sp_lpf18** p) { return sp_module_destroy(p); }

int sp_lpf18_init(sp_data* sp, sp_lpf18* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_lpf18{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_lpf18_compute(sp_data*, sp_lpf18* p, SPFLOAT* in, SPFLOAT* out) {
    // Three equal stages turn by pi where each turns by pi/3, at sqrt(3) times their cut-off.
    if (sp_changed(p->cutoff, p->lcutoff))
        p->ladder.setG(sp_prewarp(sp_clamp_hz(p->cutoff, p->sr), p->sr) / std::numbers::sqrt3);
    if (sp_changed(p->dist, p->ldist)) p->drive.set(sp_clampd(p->dist, 0.0, 2.0));
    // At the resonant frequency each stage has gain 1/2, three together 1/8, so `res` 1 gives k =
    // 8 and a loop gain of one.
    const double k = 8.0 * sp_clampd(p->res, 0.0, 2.0);
    auto drive = [p](double u) { return p->drive.soft(u); };
    *out = SPFLOAT(p->ladder.tick((1.0 + k) * *in, k, sp_tanh, drive) * p->drive.makeup);
    return SP_OK;
}
