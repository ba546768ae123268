#include "platform/soundpipe/sp_panst.hpp"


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
    if (g.left) {
        for (std::size_t i = 0; i < n; ++i) {
            const SPFLOAT l = inL[i], r = inR[i];
            outL[i] = l + g.move * r;
            outR[i] = g.keep * r;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const SPFLOAT l = inL[i], r = inR[i];
            outL[i] = g.keep * l;
            outR[i] = r + g.move * l;
        }
    }
    return SP_OK;
}
