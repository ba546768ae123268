/*
 * Reduces a signal's sample rate and bit depth: a phase counter decides when to take a new input,
 * which is rounded and held until the next.
 */
#include "platform/soundpipe/sp_bitcrush.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_bitcrush_create(sp_bitcrush** b) { return sp_module_create(b); }

int sp_bitcrush_destroy(sp_bitcrush** b) { return sp_module_destroy(b); }

int sp_bitcrush_init(sp_data* sp, sp_bitcrush* b) {
    *b = sp_bitcrush{};
    b->sr = sp->sr > 0 ? sp->sr : 44100;
    return SP_OK;
}

int sp_bitcrush_compute(sp_data*, sp_bitcrush* b, SPFLOAT* in, SPFLOAT* out) {
    double rate = std::isfinite(b->srate) ? sp_clamp<double>(b->srate, 1.0, b->sr) : b->sr;
    b->phase += rate / b->sr;
    if (b->phase >= 1.0) {
        // Keeping the fraction preserves the average rate: 10000 Hz at 44100 takes a sample every
        // 4 or 5 calls.
        b->phase -= std::floor(b->phase);
        double bits = std::isfinite(b->bitdepth) ? sp_clamp<double>(b->bitdepth, 1.0, 24.0) : 24.0;
        double steps = std::exp2(bits - 1.0);
        double x = std::isfinite(*in) ? *in : 0.0;
        // At 8 bits, 0.3 becomes round(38.4) / 128 = 0.296875.
        b->held = static_cast<SPFLOAT>(std::round(x * steps) / steps);
    }
    *out = b->held;
    return SP_OK;
}
