/*
 * Counts samples down to the next tick and reloads the period only when a tick fires, so a changed
 * time waits for the next one.
 */
#include "platform/soundpipe/sp_dmetro.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_dmetro_create(sp_dmetro** p) { return sp_module_create(p); }

int sp_dmetro_destroy(sp_dmetro** p) { return sp_module_destroy(p); }

int sp_dmetro_init(sp_data* sp, sp_dmetro* p) {
    p->time = 1.0f;
    p->sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->counter = 0.0;
    return SP_OK;
}

int sp_dmetro_compute(sp_data*, sp_dmetro* p, SPFLOAT*, SPFLOAT* out) {
    *out = 0.0f;
    if (p->counter <= 0.0) {
        *out = 1.0f;
        p->counter = static_cast<double>(sp_delay_samples(p->time, p->sr));
    }
    // The tick's own sample counts too: a period of 3 leaves 2, 1, 0, and the fourth call ticks.
    p->counter -= 1.0;
    return SP_OK;
}
