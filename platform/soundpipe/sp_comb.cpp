#include "platform/soundpipe/sp_comb.hpp"

#include <cmath>

SPFLOAT sp_reverb_loop_gain(double looptime, double revtime) {
    if (!(revtime > 0.0) || !(looptime > 0.0)) return 0.0f;
    double g = std::exp(std::log(0.001) * looptime / revtime);
    return static_cast<SPFLOAT>(std::fmin(g, 0.99995));
}

std::size_t sp_reverb_loop_samples(double looptime, int sr) {
    double n = std::isfinite(looptime) ? std::round(looptime * sr) : 1.0;
    // A minute is far beyond any loop the kernels ask for; it keeps a wild value from
    // exhausting memory.
    return static_cast<std::size_t>(sp_clamp(n, 1.0, 60.0 * sr));
}

int sp_comb_create(sp_comb** c) {
    *c = new sp_comb;
    return SP_OK;
}

int sp_comb_destroy(sp_comb** c) {
    if (!c || !*c) return SP_NOT_OK;
    delete *c;
    *c = nullptr;
    return SP_OK;
}

int sp_comb_init(sp_data* sp, sp_comb* c, SPFLOAT looptime) {
    c->loop = sp_reverb_loop_samples(looptime, sp->sr);
    c->loopSeconds = static_cast<double>(c->loop) / sp->sr;
    c->looptime = static_cast<SPFLOAT>(c->loopSeconds);
    c->revtime = 1.0f;
    c->revSeen = -1.0f;
    c->line.alloc(c->loop);
    return SP_OK;
}

int sp_comb_compute(sp_data*, sp_comb* c, SPFLOAT* in, SPFLOAT* out) {
    if (c->revtime != c->revSeen) {
        c->revSeen = c->revtime;
        c->coef = sp_reverb_loop_gain(c->loopSeconds, c->revtime);
    }
    SPFLOAT y = c->line.read(c->loop);
    c->line.write(sp_flush(*in + c->coef * y));
    *out = y;
    return SP_OK;
}
