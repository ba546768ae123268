#include "platform/soundpipe/sp_panst.hpp"

#include "platform/audiotoolbox/FourLanes.hpp"

int sp_panst_create(sp_panst** p) { return sp_module_create(p); }

int sp_panst_destroy(sp_panst** p) { return sp_module_destroy(p); }

int sp_panst_init(sp_data*, sp_panst* p) {
    p->pan = 0.0f;
    return SP_OK;
}

int sp_panst_compute(sp_data*, sp_panst* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    const sp_panst_gains g = sp_panst_gains_for(p->pan);
    const SPFLOAT l = *inL, r = *inR;
    if (g.left) {
        *outL = l + g.move * r;
        *outR = g.keep * r;
    } else {
        *outL = g.keep * l;
        *outR = r + g.move * l;
    }
    return SP_OK;
}

int sp_panst_compute_block(sp_data*, sp_panst* p, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL,
                           SPFLOAT* outR, std::size_t n) {
    const sp_panst_gains g = sp_panst_gains_for(p->pan);
    // The side the pan moves from keeps its share, the other takes the rest: four frames at a
    // time, each lane rounded as one frame alone, both inputs read before either output is written.
    const SPFLOAT* from = g.left ? inR : inL;  // the side that moves
    const SPFLOAT* to = g.left ? inL : inR;
    SPFLOAT* kept = g.left ? outR : outL;
    SPFLOAT* taken = g.left ? outL : outR;
    using namespace four_lanes;
    const Floats move = splat(g.move), keep = splat(g.keep);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Floats a, b;
        load(a, to + i);
        load(b, from + i);
        store(taken + i, a + move * b);
        store(kept + i, keep * b);
    }
    for (; i < n; ++i) {
        const SPFLOAT a = to[i], b = from[i];
        taken[i] = a + g.move * b;
        kept[i] = g.keep * b;
    }
    return SP_OK;
}
