/*
 * Plays a straight-line envelope from a clock that a trigger sets to zero and the end of the
 * release sets back to idle.
 */
#include "platform/soundpipe/sp_tenv.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_tenv_create(sp_tenv** p) { return sp_module_create(p); }

int sp_tenv_destroy(sp_tenv** p) { return sp_module_destroy(p); }

int sp_tenv_init(sp_data* sp, sp_tenv* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->t = -1.0;
    return SP_OK;
}

int sp_tenv_compute(sp_data*, sp_tenv* p, SPFLOAT* trig, SPFLOAT* out) {
    // A trigger during a running envelope restarts it from 0, whatever the level was.
    if (trig && *trig != 0.0f) p->t = 0.0;
    *out = 0.0f;
    if (p->t < 0.0) return SP_OK;
    // A zero or negative time makes its stage empty, so its branch, and the division by it, is
    // skipped.
    const double atk = std::fmax(p->atk, 0.0f), hold = std::fmax(p->hold, 0.0f), rel = std::fmax(p->rel, 0.0f);
    const double t = p->t;
    if (t < atk) {
        *out = static_cast<SPFLOAT>(t / atk);
    } else if (t < atk + hold) {
        *out = 1.0f;
    } else if (t < atk + hold + rel) {
        *out = static_cast<SPFLOAT>(1.0 - (t - atk - hold) / rel);
    } else {
        p->t = -1.0;
        return SP_OK;
    }
    p->t += 1.0 / p->sr;
    return SP_OK;
}
