#include "platform/soundpipe/sp_comb.hpp"

int sp_comb_create(sp_comb** c) { return sp_module_create(c); }

int sp_comb_destroy(sp_comb** c) { return sp_module_destroy(c); }

int sp_comb_init(sp_data* sp, sp_comb* c, SPFLOAT looptime) {
    *c = sp_comb{};
    c->looptime = c->state.alloc(looptime, sp->sr);
    return SP_OK;
}

int sp_comb_compute(sp_data*, sp_comb* c, SPFLOAT* in, SPFLOAT* out) {
    auto& s = c->state;
    const SPFLOAT g = s.gain_for(c->revtime);
    SPFLOAT y = s.line.read(s.loop);
    s.line.write(sp_flush(*in + g * y));
    *out = y;
    return SP_OK;
}
