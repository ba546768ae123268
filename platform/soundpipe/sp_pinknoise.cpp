/*
 * Draws one white sample per call, feeds it to six leaky accumulators with different decay rates,
 * and sums them with a one-sample delay and a direct share. The scaled sum is clamped before the
 * gain.
 */
#include "platform/soundpipe/sp_pinknoise.hpp"

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_noise.hpp"

int sp_pinknoise_create(sp_pinknoise** p) { return sp_module_create(p); }

int sp_pinknoise_destroy(sp_pinknoise** p) { return sp_module_destroy(p); }

int sp_pinknoise_init(sp_data*, sp_pinknoise* p) {
    p->amp = 1.0f;
    for (double& v : p->b) v = 0.0;
    return SP_OK;
}

int sp_pinknoise_compute(sp_data* sp, sp_pinknoise* p, SPFLOAT*, SPFLOAT* out) {
    const double w = sp_noise_sample(sp);
    double* b = p->b;
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    // Stored after the sum, so this term adds the previous call's white sample, not the current
    // one.
    b[6] = w * 0.115926;
    // The sum's peaks lie near +-8; the rare one beyond is held.
    *out = static_cast<SPFLOAT>(p->amp * sp_clamp(pink * 0.11, -1.0, 1.0));
    return SP_OK;
}
