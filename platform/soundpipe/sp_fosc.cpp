/*
 * Runs two phase accumulators over one shared table: the modulator's reading sets the carrier's
 * frequency for the step that follows.
 */
#include "platform/soundpipe/sp_fosc.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_table_read.hpp"

int sp_fosc_create(sp_fosc** p) { return sp_module_create(p); }

int sp_fosc_destroy(sp_fosc** p) { return sp_module_destroy(p); }

int sp_fosc_init(sp_data*, sp_fosc* p, sp_ftbl* ft) {
    p->freq = 440.0f;
    p->amp = 0.4f;
    p->car = 1.0f;
    p->mod = 1.0f;
    p->indx = 1.0f;
    // The table is borrowed: destroy frees only the module, so the table must outlive its use
    // here.
    p->ft = ft;
    p->carrierPhase = 0.0;
    p->modulatorPhase = 0.0;
    return SP_OK;
}

int sp_fosc_compute(sp_data* sp, sp_fosc* p, SPFLOAT*, SPFLOAT* out) {
    if (!sp_table_playable(p->ft)) {
        *out = 0.0f;
        return SP_OK;
    }
    const double sr = sp_rate(sp);
    const double modFreq = static_cast<double>(p->freq) * p->mod;
    // With freq 100, mod 2 and indx 3 this is 600 Hz; a deviation above freq * car makes the
    // carrier's step negative for part of the cycle.
    const double deviation = static_cast<double>(p->indx) * modFreq;
    const double m = sp_table_cycle(*p->ft, p->modulatorPhase);
    const double carrierFreq = static_cast<double>(p->freq) * p->car + deviation * m;
    *out = static_cast<SPFLOAT>(p->amp * sp_table_cycle(*p->ft, p->carrierPhase));
    p->modulatorPhase = sp_phase_step(p->modulatorPhase, modFreq / sr);
    p->carrierPhase = sp_phase_step(p->carrierPhase, carrierFreq / sr);
    return SP_OK;
}
