#include "platform/soundpipe/sp_panst.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_panst_create(sp_panst** p) {
    *p = new sp_panst;
    return SP_OK;
}

int sp_panst_destroy(sp_panst** p) {
    if (!p || !*p) return SP_NOT_OK;
    delete *p;
    *p = nullptr;
    return SP_OK;
}

int sp_panst_init(sp_data*, sp_panst* p) {
    p->pan = 0.0f;
    return SP_OK;
}

int sp_panst_compute(sp_data*, sp_panst* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    SPFLOAT pan = std::isfinite(p->pan) ? sp_clamp(p->pan, -1.0f, 1.0f) : 0.0f;
    SPFLOAT l = *inL, r = *inR;
    SPFLOAT a = std::fabs(pan) * static_cast<SPFLOAT>(SP_PI / 2.0);
    SPFLOAT keep = std::cos(a), move = std::sin(a);
    if (pan < 0) {
        *outL = l + move * r;
        *outR = keep * r;
    } else {
        *outL = keep * l;
        *outR = r + move * l;
    }
    return SP_OK;
}
