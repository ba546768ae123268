#include "platform/soundpipe/sp_allpass.hpp"

#include "platform/soundpipe/sp_comb.hpp"

int sp_allpass_create(sp_allpass** ap) {
    *ap = new sp_allpass;
    return SP_OK;
}

int sp_allpass_destroy(sp_allpass** ap) {
    if (!ap || !*ap) return SP_NOT_OK;
    delete *ap;
    *ap = nullptr;
    return SP_OK;
}

int sp_allpass_init(sp_data* sp, sp_allpass* ap, SPFLOAT looptime) {
    ap->loop = sp_reverb_loop_samples(looptime, sp->sr);
    ap->loopSeconds = static_cast<double>(ap->loop) / sp->sr;
    ap->looptime = static_cast<SPFLOAT>(ap->loopSeconds);
    ap->revtime = 0.5f;
    ap->revSeen = -1.0f;
    ap->line.alloc(ap->loop);
    return SP_OK;
}

int sp_allpass_compute(sp_data*, sp_allpass* ap, SPFLOAT* in, SPFLOAT* out) {
    if (ap->revtime != ap->revSeen) {
        ap->revSeen = ap->revtime;
        ap->coef = sp_reverb_loop_gain(ap->loopSeconds, ap->revtime);
    }
    // v[n] = x[n] + g v[n-L];  y[n] = v[n-L] - g v[n]
    SPFLOAT delayed = ap->line.read(ap->loop);
    SPFLOAT v = sp_flush(*in + ap->coef * delayed);
    ap->line.write(v);
    *out = delayed - ap->coef * v;
    return SP_OK;
}
