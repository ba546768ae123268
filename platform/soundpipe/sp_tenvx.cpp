/*
 * Shapes an envelope by moving a stored level towards 1 or 0 with one-pole factors, while a clock
 * started by the trigger selects the stage.
 */
#include "platform/soundpipe/sp_tenvx.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_tenvx_create(sp_tenvx** p) { return sp_module_create(p); }

int sp_tenvx_destroy(sp_tenvx** p) { return sp_module_destroy(p); }

namespace {
// The one-pole factor that falls by 60 dB in `seconds`.
double factorFor(double seconds, int sr) { return seconds > 0 ? std::exp(std::log(0.001) / (seconds * sr)) : 0.0; }
}  // namespace

int sp_tenvx_init(sp_data* sp, sp_tenvx* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->t = -1.0;
    p->level = 0.0;
    return SP_OK;
}

int sp_tenvx_compute(sp_data*, sp_tenvx* p, SPFLOAT* trig, SPFLOAT* out) {
    // Only the clock restarts; the level carries on, so a retrigger during the fall rises from
    // where it was.
    if (trig && *trig != 0.0f) p->t = 0.0;
    if (p->t >= 0.0) {
        const double atk = std::fmax(p->atk, 0.0f), hold = std::fmax(p->hold, 0.0f);
        if (p->t < atk) {
            // An `atk` of 0.1 s at 44100 Hz takes 4410 steps from 0 to 0.999; the hold then sets
            // exactly 1.
            const double k = factorFor(atk, p->sr);
            p->level = 1.0 + (p->level - 1.0) * k;
        } else if (p->t < atk + hold) {
            p->level = 1.0;
        } else {
            p->level *= factorFor(p->rel, p->sr);
        }
        p->t += 1.0 / p->sr;
    } else {
        p->level *= factorFor(p->rel, p->sr);
    }
    if (p->level < 1e-9) p->level = 0.0;
    *out = static_cast<SPFLOAT>(p->level);
    return SP_OK;
}
