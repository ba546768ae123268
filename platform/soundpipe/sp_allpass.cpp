/*
 * Runs an all-pass loop one sample at a time; init sets up the delay line, and compute derives the
 * gain from revtime on each call.
 */
#include "platform/soundpipe/sp_allpass.hpp"

int sp_allpass_create(sp_allpass** ap) { return sp_module_create(ap); }

int sp_allpass_destroy(sp_allpass** ap) { return sp_module_destroy(ap); }

int sp_allpass_init(sp_data* sp, sp_allpass* ap, SPFLOAT looptime) {
    *ap = sp_allpass{};
    ap->looptime = ap->state.alloc(looptime, sp->sr);
    return SP_OK;
}

int sp_allpass_compute(sp_data*, sp_allpass* ap, SPFLOAT* in, SPFLOAT* out) {
    auto& s = ap->state;
    const SPFLOAT g = s.gain_for(ap->revtime);
    // v[n] = x[n] + g v[n-L];  y[n] = v[n-L] - g v[n]
    SPFLOAT delayed = s.line.read(s.loop);
    // The same v feeds the loop and the output, which pairs feedback and feed-forward at gain g.
    SPFLOAT v = sp_flush(*in + g * delayed);
    s.line.write(v);
    *out = delayed - g * v;
    return SP_OK;
}
