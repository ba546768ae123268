/*
 * Retunes the ladder's stages when `freq` changes and runs each sample through it, with the loop
 * gain worked out from `res` every time.
 */
#include "platform/soundpipe/sp_moogladder.hpp"

int sp_moogladder_create(sp_moogladder** p) { return sp_module_create(p); }
int sp_moogladder_destroy(sp_moogladder** p) { return sp_module_destroy(p); }

int sp_moogladder_init(sp_data* sp, sp_moogladder* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_moogladder{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_moogladder_compute(sp_data*, sp_moogladder* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq)) p->ladder.setG(sp_prewarp(sp_clamp_hz(p->freq, p->sr), p->sr));
    // A `res` of 0.5 gives 2; values above 2 are held at 8.
    const double k = 4.0 * sp_clampd(p->res, 0.0, 2.0);
    *out = SPFLOAT(p->ladder.tick(*in, k, sp_tanh, sp_identity));
    return SP_OK;
}
