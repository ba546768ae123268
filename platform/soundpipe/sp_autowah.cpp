/*
 * Turns input loudness into a filter sweep, one sample per call. The rectified input drives the
 * envelope, the envelope and pedal position set the centre frequency, and the band-pass output is
 * mixed with the dry input. init must run first, since it derives the follower poles from the
 * sample rate.
 */
#include "platform/soundpipe/sp_autowah.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
constexpr double kLowHz = 350.0;
constexpr double kHighHz = 2200.0;
constexpr double kQ = 4.0;
}  // namespace

int sp_autowah_create(sp_autowah** a) { return sp_module_create(a); }

int sp_autowah_destroy(sp_autowah** a) { return sp_module_destroy(a); }

int sp_autowah_init(sp_data* sp, sp_autowah* a) {
    *a = sp_autowah{};
    a->sr = sp->sr > 0 ? sp->sr : 44100;
    a->attack = std::exp(-1.0 / (0.010 * a->sr));
    a->release = std::exp(-1.0 / (0.100 * a->sr));
    return SP_OK;
}

int sp_autowah_compute(sp_data*, sp_autowah* a, SPFLOAT* in, SPFLOAT* out) {
    const double x = std::isfinite(*in) ? *in : 0.0;
    const double rect = std::fabs(x);
    const double pole = rect > a->env ? a->attack : a->release;
    // The old distance to the input shrinks by the pole: at 44100 Hz a 10 ms attack leaves 1/e of
    // it after 441 samples.
    a->env = sp_flush(rect + pole * (a->env - rect));

    const double base = std::isfinite(a->wah) ? sp_clamp<double>(a->wah, 0.0, 1.0) : 0.0;
    const double sens = std::isfinite(a->level) ? std::fmax(a->level, 1e-6) : 0.1;
    const double pedal = base + (1.0 - base) * std::fmin(a->env / sens, 1.0);
    // Geometric sweep: with wah 0, level 0.1 and env 0.05, pedal is 0.5 and the centre is sqrt(350
    // * 2200), about 877 Hz.
    const double freq = kLowHz * std::pow(kHighHz / kLowHz, pedal);

    // Trapezoidal state-variable band-pass, normalised to unit gain at the centre.
    const double g = std::tan(SP_PI * freq / a->sr);
    const double k = 1.0 / kQ;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double v1 = a1 * (a->s1 + g * (x - a->s2));
    const double v2 = a->s2 + g * v1;
    a->s1 = sp_flush(2.0 * v1 - a->s1);
    a->s2 = sp_flush(2.0 * v2 - a->s2);
    const double wet = k * v1;

    const double m = std::isfinite(a->mix) ? sp_clamp<double>(a->mix, 0.0, 100.0) * 0.01 : 1.0;
    *out = static_cast<SPFLOAT>(x + m * (wet - x));
    return SP_OK;
}
