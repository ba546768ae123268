/*
 * Keeps a running phase in cycles, hands out its current value and then advances it by frequency
 * over sample rate. Init and the wrap helper bring the start phase into range.
 */
#include "platform/soundpipe/sp_phasor.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_table_read.hpp"

namespace {
// Wraps into [0, 1); a phase that is not a number starts again at 0.
double wrapPhase(double p) {
    if (!std::isfinite(p)) return 0.0;
    p -= std::floor(p);
    // A tiny negative phase such as -1e-20 rounds to exactly 1.0 after the floor is subtracted.
    return p >= 1.0 ? 0.0 : p;
}
}  // namespace

int sp_phasor_create(sp_phasor** p) { return sp_module_create(p); }

int sp_phasor_destroy(sp_phasor** p) { return sp_module_destroy(p); }

int sp_phasor_init(sp_data*, sp_phasor* p, SPFLOAT iphs) {
    p->freq = 440.0f;
    p->phase = wrapPhase(iphs);
    p->iphs = static_cast<SPFLOAT>(p->phase);
    return SP_OK;
}

int sp_phasor_compute(sp_data* sp, sp_phasor* p, SPFLOAT*, SPFLOAT* out) {
    *out = static_cast<SPFLOAT>(p->phase);
    p->phase = sp_phase_step(p->phase, static_cast<double>(p->freq) / sp_rate(sp));
    return SP_OK;
}
