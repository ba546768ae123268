#include "platform/soundpipe/sp_osc.hpp"

#include <algorithm>
#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_osc_create(sp_osc** osc) { return sp_module_create(osc); }

int sp_osc_destroy(sp_osc** osc) { return sp_module_destroy(osc); }

int sp_osc_init(sp_data*, sp_osc* osc, sp_ftbl* ft, SPFLOAT iphs) {
    osc->freq = 440.0f;
    osc->amp = 0.2f;
    osc->tbl = ft;
    double p = std::isfinite(iphs) ? iphs - std::floor(iphs) : 0.0;
    osc->iphs = static_cast<SPFLOAT>(p);
    osc->phase = p;
    osc->freqSeen = SP_UNSET;
    return SP_OK;
}

int sp_osc_compute(sp_data* sp, sp_osc* osc, SPFLOAT*, SPFLOAT* out) { return sp_osc_compute_block(sp, osc, out, 1); }

namespace {
bool playable(const sp_data* sp, const sp_osc* osc) {
    const sp_ftbl* ft = osc->tbl;
    return ft && ft->size != 0 && ft->tbl && sp->sr > 0;
}

void takeUpFrequency(const sp_data* sp, sp_osc* osc) {
    if (sp_changed(osc->freq, osc->freqSeen) | (sp->sr != osc->srSeen)) {
        osc->srSeen = sp->sr;
        const double inc = static_cast<double>(osc->freq) / sp->sr;
        osc->inc = std::isfinite(inc) ? inc : 0.0;
    }
}

inline double nextPhase(double phase, double inc) {
    double p = phase + inc;
    if (p >= 1.0 || p < 0.0) p -= std::floor(p);
    if (p >= 1.0) p = 0.0;
    return p;
}
}  // namespace

int sp_osc_compute_block(sp_data* sp, sp_osc* osc, SPFLOAT* out, std::size_t count) {
    if (!playable(sp, osc)) {
        for (std::size_t j = 0; j < count; ++j) out[j] = 0.0f;
        return SP_OK;
    }
    takeUpFrequency(sp, osc);
    const sp_ftbl* ft = osc->tbl;
    // Signed conversions are one instruction each; the phase lies in 0..1, so the position fits.
    const auto n = static_cast<std::int64_t>(ft->size);
    const double size = static_cast<double>(n), inc = osc->inc;
    const SPFLOAT amp = osc->amp;
    const SPFLOAT* tbl = ft->tbl;
    double phase = osc->phase;
    for (std::size_t j = 0; j < count; ++j) {
        const double pos = phase * size;
        auto k = static_cast<std::int64_t>(pos);
        if (k >= n) k = n - 1;
        const auto f = static_cast<SPFLOAT>(pos - static_cast<double>(k));
        const SPFLOAT a = tbl[k];
        const SPFLOAT b = tbl[k + 1 < n ? k + 1 : 0];
        out[j] = amp * (a + f * (b - a));
        phase = nextPhase(phase, inc);
    }
    osc->phase = phase;
    return SP_OK;
}

int sp_osc_skip(sp_data* sp, sp_osc* osc, std::size_t count) {
    if (!playable(sp, osc)) return SP_OK;
    takeUpFrequency(sp, osc);
    const double inc = osc->inc;
    double phase = osc->phase;
    for (std::size_t j = 0; j < count;) {
        // From a phase and a step of at least zero the sums only grow: when the fourth is below 1
        // none of the four wrapped, and they are the sums one step at a time makes.
        if (inc >= 0.0 && phase >= 0.0 && j + 4 <= count) {
            const double p = (((phase + inc) + inc) + inc) + inc;
            if (p < 1.0) {
                phase = p;
                j += 4;
                continue;
            }
        }
        for (const std::size_t end = std::min(count, j + 4); j < end; ++j) phase = nextPhase(phase, inc);
    }
    osc->phase = phase;
    return SP_OK;
}
