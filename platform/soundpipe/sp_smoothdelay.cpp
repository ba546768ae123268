/*
 * Delays a signal with feedback and hides changes of delay time by fading between two read points
 * on one line. Compute picks the target delay, reads and mixes, then writes the input plus the
 * fed-back mix.
 */
#include "platform/soundpipe/sp_smoothdelay.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_smoothdelay_create(sp_smoothdelay** p) { return sp_module_create(p); }

int sp_smoothdelay_destroy(sp_smoothdelay** p) { return sp_module_destroy(p); }

int sp_smoothdelay_init(sp_data* sp, sp_smoothdelay* p, SPFLOAT maxdel, std::size_t interp) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->maxdel = maxdel;
    p->interp = interp > 0 ? interp : 1;
    p->line.alloc(sp_delay_samples(maxdel, p->sr));
    // Negative marks that no delay has been taken yet, so the first compute adopts `del` at once,
    // without a fade.
    p->current = p->target = -1.0;
    p->fadeLeft = 0;
    return SP_OK;
}

int sp_smoothdelay_compute(sp_data*, sp_smoothdelay* p, SPFLOAT* in, SPFLOAT* out) {
    if (p->line.buf.empty()) {
        *out = 0.0f;
        return SP_OK;
    }
    const double limit = p->line.max_delay();
    const double wanted = std::isfinite(p->del) ? sp_clamp(std::round(double(p->del) * p->sr), 1.0, limit) : 1.0;
    if (p->current < 0) p->current = p->target = wanted;
    // A change during a fade waits: the running fade keeps its target, and `wanted` is compared
    // again once it ends.
    if (wanted != p->target && p->fadeLeft == 0) {
        p->target = wanted;
        p->fadeLeft = p->interp;
    }
    SPFLOAT y = p->line.read(static_cast<std::size_t>(p->current));
    if (p->fadeLeft > 0) {
        // With interp 4 the mix runs 0, 0.25, 0.5, 0.75; the next sample reads the target alone.
        const double mix = 1.0 - static_cast<double>(p->fadeLeft) / static_cast<double>(p->interp);
        const SPFLOAT next = p->line.read(static_cast<std::size_t>(p->target));
        y = static_cast<SPFLOAT>(y + mix * (next - y));
        if (--p->fadeLeft == 0) p->current = p->target;
    }
    const SPFLOAT fb = std::isfinite(p->feedback) ? sp_clamp(p->feedback, -0.999f, 0.999f) : 0.0f;
    p->line.write(sp_flush(*in + fb * y));
    *out = y;
    return SP_OK;
}
