#include "platform/soundpipe/sp_bal.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_bal_create(sp_bal** b) { return sp_module_create(b); }

int sp_bal_destroy(sp_bal** b) { return sp_module_destroy(b); }

int sp_bal_init(sp_data* sp, sp_bal* b) {
    SPFLOAT ihp = b->ihp;
    *b = sp_bal{};
    b->ihp = ihp;
    b->sr = sp->sr > 0 ? sp->sr : 44100;
    return SP_OK;
}

int sp_bal_compute(sp_data*, sp_bal* b, SPFLOAT* sig, SPFLOAT* comp, SPFLOAT* out) {
    if (b->ihp != b->ihpSeen) {
        b->ihpSeen = b->ihp;
        double hp = std::isfinite(b->ihp) && b->ihp > 0 ? b->ihp : 10.0;
        b->c2 = sp_onepole_coef(hp, b->sr);
        b->c1 = 1.0 - b->c2;
    }
    const double s = std::isfinite(*sig) ? *sig : 0.0;
    const double c = std::isfinite(*comp) ? *comp : 0.0;
    b->sigMs = sp_flush(b->c1 * s * s + b->c2 * b->sigMs);
    b->compMs = sp_flush(b->c1 * c * c + b->c2 * b->compMs);
    // The signal's own square is already in sigMs, so |s| / sqrt(sigMs) stays bounded and a
    // signal that starts from silence cannot be blown up.
    double gain = b->sigMs > 1e-30 ? std::sqrt(b->compMs / b->sigMs) : 0.0;
    *out = static_cast<SPFLOAT>(s * gain);
    return SP_OK;
}
