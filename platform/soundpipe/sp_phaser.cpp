#include "platform/soundpipe/sp_phaser.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
constexpr int kRefresh = 16;

SPFLOAT finiteOr(SPFLOAT v, SPFLOAT fallback) { return std::isfinite(v) ? v : fallback; }

// Takes up the inputs and moves the notches; runs every kRefresh samples.
void refresh(sp_phaser* p) {
    const double sr = p->sr;
    if (p->level != p->levelSeen) {
        p->levelSeen = p->level;
        p->gain = std::pow(10.0, sp_clamp<double>(finiteOr(p->level, 0), -120, 40) / 20.0);
    }
    const double d = p->VibratoMode >= 0.5f ? 2.0 : sp_clamp<double>(finiteOr(p->depth, 1), 0.0, 1.0);
    p->dry = p->gain * (1.0 - 0.5 * d);
    p->wet = p->gain * (p->invert >= 0.5f ? -0.5 : 0.5) * d;
    p->fb = 0.9 * sp_clamp<double>(finiteOr(p->feedback_gain, 0), 0.0, 1.0);

    const double lo = sp_clamp<double>(finiteOr(p->MinNotch1Freq, 100), 1.0, 0.45 * sr);
    const double hi = sp_clamp<double>(finiteOr(p->MaxNotch1Freq, 800), 1.0, 0.45 * sr);
    const double ratio = sp_clamp<double>(finiteOr(p->NotchFreq, 1.5), 1.0, 16.0);
    const double width = sp_clamp<double>(finiteOr(p->Notch_width, 1000), 1.0, 0.5 * sr);
    const double r = std::exp(-SP_PI * width / sr);
    const double span = std::log(hi / lo);
    for (int c = 0; c < 2; ++c) {
        // Flushing here, every few samples, keeps decaying states clear of the subnormal range
        // while the per-sample loop stays short.
        p->fbState[c] = sp_flush(p->fbState[c]);
        double lfo = std::sin(static_cast<float>(SP_TWOPI * (p->lfoPhase + 0.25 * c)));
        double f = lo * std::exp(span * 0.5 * (1.0 + lfo));
        for (int k = 0; k < 4; ++k) {
            p->z1[k][c] = sp_flush(p->z1[k][c]);
            p->z2[k][c] = sp_flush(p->z2[k][c]);
            double fc = std::fmin(f, 0.45 * sr);
            p->a1[k][c] = -2.0 * r * std::cos(static_cast<float>(SP_TWOPI * fc / sr));
            p->a2[k][c] = r * r;
            f *= ratio;
        }
    }
    const double bpm = sp_clamp<double>(finiteOr(p->lfobpm, 30), 0.0, 60.0 * sr);
    p->lfoPhase += kRefresh * bpm / 60.0 / sr;
    p->lfoPhase -= std::floor(p->lfoPhase);
}
}  // namespace

int sp_phaser_create(sp_phaser** p) { return sp_module_create(p); }

int sp_phaser_destroy(sp_phaser** p) { return sp_module_destroy(p); }

int sp_phaser_init(sp_data* sp, sp_phaser* p) {
    *p = sp_phaser{};
    p->sr = sp->sr > 0 ? sp->sr : 44100;
    return SP_OK;
}

int sp_phaser_compute(sp_data*, sp_phaser* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    if (p->countdown <= 0) {
        refresh(p);
        p->countdown = kRefresh;
    }
    --p->countdown;
    const double x[2] = {std::isfinite(*inL) ? *inL : 0.0f, std::isfinite(*inR) ? *inR : 0.0f};
    double v[2];
    for (int c = 0; c < 2; ++c) v[c] = x[c] + p->fb * p->fbState[c];
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 2; ++c) {
            double y = p->a2[k][c] * v[c] + p->z1[k][c];
            p->z1[k][c] = p->a1[k][c] * (v[c] - y) + p->z2[k][c];
            p->z2[k][c] = v[c] - p->a2[k][c] * y;
            v[c] = y;
        }
    }
    p->fbState[0] = v[0];
    p->fbState[1] = v[1];
    *outL = static_cast<SPFLOAT>(p->dry * x[0] + p->wet * v[0]);
    *outR = static_cast<SPFLOAT>(p->dry * x[1] + p->wet * v[1]);
    return SP_OK;
}
