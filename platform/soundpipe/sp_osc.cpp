#include "platform/soundpipe/sp_osc.hpp"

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

int sp_osc_compute(sp_data* sp, sp_osc* osc, SPFLOAT*, SPFLOAT* out) {
    const sp_ftbl* ft = osc->tbl;
    if (!ft || ft->size == 0 || !ft->tbl || sp->sr <= 0) {
        *out = 0.0f;
        return SP_OK;
    }
    if (sp_changed(osc->freq, osc->freqSeen) | (sp->sr != osc->srSeen)) {
        osc->srSeen = sp->sr;
        const double inc = static_cast<double>(osc->freq) / sp->sr;
        osc->inc = std::isfinite(inc) ? inc : 0.0;
    }
    const std::size_t n = ft->size;
    // Signed conversions are one instruction each; the phase lies in 0..1, so the position fits.
    const double pos = osc->phase * static_cast<double>(static_cast<std::int64_t>(n));
    auto k = static_cast<std::int64_t>(pos);
    if (k >= static_cast<std::int64_t>(n)) k = static_cast<std::int64_t>(n) - 1;
    const auto i = static_cast<std::size_t>(k);
    auto f = static_cast<SPFLOAT>(pos - static_cast<double>(k));
    SPFLOAT a = ft->tbl[i];
    SPFLOAT b = ft->tbl[i + 1 < n ? i + 1 : 0];
    *out = osc->amp * (a + f * (b - a));

    double p = osc->phase + osc->inc;
    if (p >= 1.0 || p < 0.0) p -= std::floor(p);
    if (p >= 1.0) p = 0.0;
    osc->phase = p;
    return SP_OK;
}
