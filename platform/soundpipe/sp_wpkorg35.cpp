#include "platform/soundpipe/sp_wpkorg35.hpp"

int sp_wpkorg35_create(sp_wpkorg35** p) { return sp_module_create(p); }
int sp_wpkorg35_destroy(sp_wpkorg35** p) { return sp_module_destroy(p); }

int sp_wpkorg35_init(sp_data* sp, sp_wpkorg35* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_wpkorg35{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_wpkorg35_compute(sp_data*, sp_wpkorg35* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->cutoff, p->lcutoff)) {
        const double g = sp_prewarp(sp_clamp_hz(p->cutoff, p->sr), p->sr);
        p->lp1.setG(g);
        p->lp2.setG(g);
        p->hp.setG(g);
    }
    if (sp_changed(p->saturation, p->lsaturation)) p->drive.set(sp_clampd(p->saturation, 0.0, 10.0));
    const double k = sp_clampd(p->res, 0.0, 2.0);
    const double G = p->lp2.G;
    // Linear solve of u = y1 + hp(k lp2(u)), with lp2(u) = G u + h2 and hp(y) = (1 - G) y - h3,
    // gives the estimate of lp2's output; the feedback taken from it is shaped and bounded, and
    // u is formed again from that feedback so no path around the loop escapes the limit.
    const double y1 = p->lp1.lp(*in);
    const double h2 = p->lp2.hold(), h3 = p->hp.hold();
    const double estimate = G * (y1 + k * (1.0 - G) * h2 - h3) / (1.0 - k * G * (1.0 - G)) + h2;
    const double fb = 4.0 * sp_tanh(0.25 * k * p->drive.soft(estimate));
    const double y = p->drive.soft(p->lp2.lp(y1 + (1.0 - G) * fb - h3));
    p->hp.hp(fb);
    *out = SPFLOAT(y * p->drive.makeup);
    return SP_OK;
}
