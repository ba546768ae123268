/*
 * Runs a delay line with feedback, one sample per compute call. Each call reads the line first and
 * then writes input plus fed-back output, so the newest stored sample is the previous call's. Init
 * must come first, as it allocates the line.
 */
#include "platform/soundpipe/sp_vdelay.hpp"

#include <cmath>


int sp_vdelay_create(sp_vdelay** vd) { return sp_module_create(vd); }

int sp_vdelay_destroy(sp_vdelay** vd) { return sp_module_destroy(vd); }

int sp_vdelay_init(sp_data* sp, sp_vdelay* vd, SPFLOAT maxdel) {
    *vd = sp_vdelay{};
    vd->sr = sp->sr > 0 ? sp->sr : 44100;
    std::size_t n = sp_delay_samples(maxdel, vd->sr);
    vd->maxdel = static_cast<SPFLOAT>(static_cast<double>(n) / vd->sr);
    vd->line.alloc(n + 1);
    return SP_OK;
}

int sp_vdelay_compute(sp_data*, sp_vdelay* vd, SPFLOAT* in, SPFLOAT* out) {
    // A NaN let into the line would keep circulating through the feedback.
    const SPFLOAT x = std::isfinite(*in) ? *in : 0.0f;
    double d = std::isfinite(vd->del) ? sp_clamp<double>(vd->del, 0.0, vd->maxdel) * vd->sr : 0.0;
    SPFLOAT y;
    if (d >= 1.0) {
        y = vd->line.read_linear(d);
    } else {
        // For d = 0.25 this gives 0.75 of the input plus 0.25 of the previous stored sample.
        auto f = static_cast<SPFLOAT>(d);
        y = x + f * (vd->line.read(1) - x);
    }
    SPFLOAT fb = std::isfinite(vd->feedback) ? sp_clamp(vd->feedback, -0.999f, 0.999f) : 0.0f;
    vd->line.write(sp_flush(x + fb * y));
    *out = y;
    return SP_OK;
}

int sp_vdelay_reset(sp_data*, sp_vdelay* vd) {
    vd->line.clear();
    return SP_OK;
}
