/*
 * Scales the context's random integers to floats and multiplies them by `amp`.
 */
#include "platform/soundpipe/sp_noise.hpp"

#include "platform/soundpipe/sp_dsp_util.hpp"

SPFLOAT sp_noise_sample(sp_data* sp) {
    // Both ends are reached: 0 gives -1, and 16777215 gives 2 - 1 = 1.
    return static_cast<SPFLOAT>(static_cast<double>(sp_rand(sp) >> 8) * (2.0 / 16777215.0) - 1.0);
}

int sp_noise_create(sp_noise** p) { return sp_module_create(p); }

int sp_noise_destroy(sp_noise** p) { return sp_module_destroy(p); }

int sp_noise_init(sp_data*, sp_noise* p) {
    p->amp = 1.0f;
    return SP_OK;
}

int sp_noise_compute(sp_data* sp, sp_noise* p, SPFLOAT*, SPFLOAT* out) {
    *out = p->amp * sp_noise_sample(sp);
    return SP_OK;
}
