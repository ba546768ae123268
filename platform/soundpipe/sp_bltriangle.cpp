#include "platform/soundpipe/sp_bltriangle.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_bltriangle_create(sp_bltriangle** p) { return sp_module_create(p); }

int sp_bltriangle_destroy(sp_bltriangle** p) { return sp_module_destroy(p); }

int sp_bltriangle_init(sp_data* sp, sp_bltriangle* p) {
    p->freq = 440.0f;
    p->amp = 0.5f;
    p->phase = 0.0;
    p->state = -1.0;
    p->freqSeen = -1.0f;
    p->level = -1;
    const int sr = sp && sp->sr > 0 ? sp->sr : 44100;
    p->leak = 1.0 - SP_TWOPI * 5.0 / sr;
    p->tables = sp_bl_tables(sr);
    return SP_OK;
}

int sp_bltriangle_compute(sp_data* sp, sp_bltriangle* p, SPFLOAT*, SPFLOAT* out) {
    const sp_blsquare_tables* t = p->tables.get();
    *out = 0.0f;
    if (!t || sp_bl_levels(t) == 0) return SP_OK;
    if (p->freq != p->freqSeen) {
        p->freqSeen = p->freq;
        p->level = sp_bl_level(t, p->freq);
    }
    const double inc = static_cast<double>(p->freq) / (sp && sp->sr > 0 ? sp->sr : 44100);
    if (p->level < 0 || !std::isfinite(inc)) return SP_OK;
    double lagged = p->phase - 0.5;
    if (lagged < 0.0) lagged += 1.0;
    // The square is +1 for the first half of the cycle; a slope of 4 f / sr crosses -1..1 in it.
    const double square = sp_bl_saw(t, p->level, p->phase) - sp_bl_saw(t, p->level, lagged);
    p->state = p->leak * p->state + 4.0 * std::fabs(inc) * square;
    *out = static_cast<SPFLOAT>(p->amp * p->state);
    p->phase = sp_wrap_phase(p->phase + inc);
    return SP_OK;
}
