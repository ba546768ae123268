#include "platform/soundpipe/sp_brown.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_noise.hpp"

int sp_brown_create(sp_brown** p) { return sp_module_create(p); }

int sp_brown_destroy(sp_brown** p) { return sp_module_destroy(p); }

int sp_brown_init(sp_data*, sp_brown* p) {
    p->state = 0.0;
    return SP_OK;
}

int sp_brown_compute(sp_data* sp, sp_brown* p, SPFLOAT*, SPFLOAT* out) {
    // The leak's corner sits near 14 Hz whatever the rate.
    const double leak = 1.0 - 2.0 * SP_PI * 14.0 / sp_rate(sp);
    const double gain = 0.02 * std::sqrt(44100.0 / sp_rate(sp));
    p->state = sp_flush(leak * p->state + gain * sp_noise_sample(sp));
    *out = static_cast<SPFLOAT>(sp_clamp(p->state, -1.0, 1.0));
    return SP_OK;
}
