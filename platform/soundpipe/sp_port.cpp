/*
 * Blends each input into a running value with a coefficient that is recomputed only when the
 * half-time changes.
 */
#include "platform/soundpipe/sp_port.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_port_create(sp_port** p) { return sp_module_create(p); }

int sp_port_destroy(sp_port** p) { return sp_module_destroy(p); }

int sp_port_init(sp_data* sp, sp_port* p) {
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->started = false;
    p->htimeSeen = -1.0f;
    return SP_OK;
}

int sp_port_compute(sp_data*, sp_port* p, SPFLOAT* in, SPFLOAT* out) {
    if (!p->started) {
        p->started = true;
        p->y = *in;
    }
    if (p->htime != p->htimeSeen) {
        p->htimeSeen = p->htime;
        // Solves c^(htime * sr) = 0.5: 0.02 s at 44100 Hz means half the distance is covered in
        // 882 samples.
        p->c = p->htime > 0.0f ? std::pow(0.5, 1.0 / (static_cast<double>(p->htime) * p->sr)) : 0.0;
    }
    p->y = p->c * p->y + (1.0 - p->c) * *in;
    *out = static_cast<SPFLOAT>(p->y);
    return SP_OK;
}
