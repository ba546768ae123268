/*
 * Runs a feedback loop around one delay line whose length is fixed at init, so a later change of
 * time has no effect until init runs again, while feedback is read on every call.
 */
#include "platform/soundpipe/sp_delay.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_delay_create(sp_delay** p) { return sp_module_create(p); }

int sp_delay_destroy(sp_delay** p) { return sp_module_destroy(p); }

int sp_delay_init(sp_data* sp, sp_delay* p, SPFLOAT time) {
    p->time = time;
    p->samples = sp_delay_samples(time, sp && sp->sr > 0 ? sp->sr : 44100);
    p->line.alloc(p->samples);
    return SP_OK;
}

int sp_delay_compute(sp_data*, sp_delay* p, SPFLOAT* in, SPFLOAT* out) {
    if (p->line.buf.empty()) {
        *out = 0.0f;
        return SP_OK;
    }
    const SPFLOAT fb = std::isfinite(p->feedback) ? sp_clamp(p->feedback, -0.999f, 0.999f) : 0.0f;
    // Reading comes before writing: after the write, the same index would give a delay one sample
    // shorter.
    const SPFLOAT y = p->line.read(p->samples);
    p->line.write(sp_flush(*in + fb * y));
    *out = y;
    return SP_OK;
}
