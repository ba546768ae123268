/*
 * Plays a rising sawtooth by negating the falling one in the shared band-limited tables. init
 * fetches the tables for the sample rate, and compute picks a new level only when the frequency
 * changes.
 */
#include "platform/soundpipe/sp_blsaw.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_blsaw_create(sp_blsaw** p) { return sp_module_create(p); }

int sp_blsaw_destroy(sp_blsaw** p) { return sp_module_destroy(p); }

int sp_blsaw_init(sp_data* sp, sp_blsaw* p) {
    p->freq = 440.0f;
    p->amp = 0.5f;
    p->phase = 0.0;
    p->freqSeen = -1.0f;
    p->level = -1;
    p->tables = sp_bl_tables(sp && sp->sr > 0 ? sp->sr : 44100);
    return SP_OK;
}

int sp_blsaw_compute(sp_data* sp, sp_blsaw* p, SPFLOAT*, SPFLOAT* out) {
    const sp_blsquare_tables* t = p->tables.get();
    *out = 0.0f;
    if (!t || sp_bl_levels(t) == 0) return SP_OK;
    if (p->freq != p->freqSeen) {
        p->freqSeen = p->freq;
        p->level = sp_bl_level(t, p->freq);
    }
    const double inc = static_cast<double>(p->freq) / (sp && sp->sr > 0 ? sp->sr : 44100);
    // Returning here leaves the phase where it was, so the cycle resumes from that point once the
    // frequency is playable again.
    if (p->level < 0 || !std::isfinite(inc)) return SP_OK;
    *out = static_cast<SPFLOAT>(-p->amp * sp_bl_saw(t, p->level, p->phase));
    p->phase = sp_wrap_phase(p->phase + inc);
    return SP_OK;
}
