/*
 * Runs the envelope one sample per compute call. Gate edges pick the stage, the stage moves the
 * level, and the level carries over from stage to stage, so a retrigger climbs from wherever it
 * was. init copies the sample rate that turns stage times into per-sample steps.
 */
#include "platform/soundpipe/sp_adsr.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
// Per-sample factor of an exponential that falls by 60 dB in `seconds`.
double fallFactor(double seconds, int sr) {
    if (!(seconds > 0.0) || sr <= 0) return 0.0;
    // 0.001 is -60 dB: 0.2 s at 1000 Hz gives about 0.966 per sample, which over 200 samples
    // multiplies to 0.001.
    return std::exp(std::log(0.001) / (seconds * sr));
}
}  // namespace

int sp_adsr_create(sp_adsr** a) { return sp_module_create(a); }

int sp_adsr_destroy(sp_adsr** a) { return sp_module_destroy(a); }

int sp_adsr_init(sp_data* sp, sp_adsr* a) {
    *a = sp_adsr{};
    a->sr = sp->sr;
    return SP_OK;
}

int sp_adsr_compute(sp_data*, sp_adsr* a, SPFLOAT* in, SPFLOAT* out) {
    const SPFLOAT gate = *in;
    if (gate > 0.0f && !(a->prevGate > 0.0f)) a->stage = 1;
    if (!(gate > 0.0f) && a->prevGate > 0.0f) a->stage = 3;
    a->prevGate = gate;

    const double sus = std::isfinite(a->sus) ? a->sus : 0.0;
    switch (a->stage) {
    case 1: {
        double t = static_cast<double>(a->atk) * a->sr;
        if (!(t > 1.0)) {
            a->level = 1.0;
        } else {
            a->level += 1.0 / t;
        }
        if (a->level >= 1.0) {
            a->level = 1.0;
            a->stage = 2;
        }
        break;
    }
    case 2: {
        // The factor is recomputed only when the time changes. decSeen starts at -1 with decK at
        // 0, so even a dec of -1 is instant.
        if (a->dec != a->decSeen) {
            a->decSeen = a->dec;
            a->decK = fallFactor(a->dec, a->sr);
        }
        a->level = sus + (a->level - sus) * a->decK;
        if (std::fabs(a->level - sus) < 1e-9) a->level = sus;
        break;
    }
    case 3: {
        if (a->rel != a->relSeen) {
            a->relSeen = a->rel;
            a->relK = fallFactor(a->rel, a->sr);
        }
        a->level *= a->relK;
        if (std::fabs(a->level) < 1e-7) {
            a->level = 0.0;
            a->stage = 0;
        }
        break;
    }
    default:
        a->level = 0.0;
        break;
    }
    *out = static_cast<SPFLOAT>(a->level);
    return SP_OK;
}
