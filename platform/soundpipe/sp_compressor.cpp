#include "platform/soundpipe/sp_compressor.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
constexpr double kMaxBoostDb = 24.0;

double pole(double seconds, int sr) { return seconds > 0.0 ? std::exp(-1.0 / (seconds * sr)) : 0.0; }
}  // namespace

int sp_compressor_create(sp_compressor** c) { return sp_module_create(c); }

int sp_compressor_destroy(sp_compressor** c) { return sp_module_destroy(c); }

int sp_compressor_init(sp_data* sp, sp_compressor* c) {
    *c = sp_compressor{};
    c->sr = sp->sr > 0 ? sp->sr : 44100;
    return SP_OK;
}

int sp_compressor_compute(sp_data*, sp_compressor* c, SPFLOAT* in, SPFLOAT* out) {
    if (c->atk != c->atkSeen) {
        c->atkSeen = c->atk;
        c->atkPole = pole(c->atk, c->sr);
    }
    if (c->rel != c->relSeen) {
        c->relSeen = c->rel;
        c->relPole = pole(c->rel, c->sr);
    }
    const double x = std::isfinite(*in) ? *in : 0.0;
    const double rect = std::fabs(x);
    const double p = rect > c->env ? c->atkPole : c->relPole;
    c->env = sp_flush(rect + p * (c->env - rect));

    const double levelDb = 20.0 * std::log10(std::fmax(c->env, 1e-10));
    const double thresh = std::isfinite(c->thresh) ? c->thresh : 0.0;
    const double ratio = std::isfinite(c->ratio) && c->ratio > 0 ? c->ratio : 1.0;
    double gainDb = 0.0;
    if (levelDb > thresh) gainDb = std::fmin(-(levelDb - thresh) * (1.0 - 1.0 / ratio), kMaxBoostDb);
    *out = static_cast<SPFLOAT>(x * std::pow(10.0, gainDb / 20.0));
    return SP_OK;
}
