#include "platform/soundpipe/sp_phaser.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
constexpr int kRefresh = 8;

SPFLOAT finiteOr(SPFLOAT v, SPFLOAT fallback) { return std::isfinite(v) ? v : fallback; }

void refresh(sp_phaser* p) {
    const double sr = p->sr;
    const double lo = sp_clamp<double>(finiteOr(p->MinNotch1Freq, 100), 1.0, 0.45 * sr);
    const double hi = sp_clamp<double>(finiteOr(p->MaxNotch1Freq, 800), 1.0, 0.45 * sr);
    const double ratio = sp_clamp<double>(finiteOr(p->NotchFreq, 1.5), 1.0, 16.0);
    const double width = sp_clamp<double>(finiteOr(p->Notch_width, 1000), 1.0, 0.5 * sr);
    const double r = std::exp(-SP_PI * width / sr);
    const double span = std::log(hi / lo);
    for (int c = 0; c < 2; ++c) {
        double lfo = std::sin(SP_TWOPI * (p->lfoPhase + 0.25 * c));
        double f = lo * std::exp(span * 0.5 * (1.0 + lfo));
        for (auto& s : p->stages[c]) {
            double fc = std::fmin(f, 0.45 * sr);
            s.a1 = -2.0 * r * std::cos(SP_TWOPI * fc / sr);
            s.a2 = r * r;
            f *= ratio;
        }
    }
}

SPFLOAT chain(sp_phaser::Stage* st, SPFLOAT in) {
    double x = in;
    for (int k = 0; k < 4; ++k) {
        auto& s = st[k];
        double y = s.a2 * x + s.z1;
        s.z1 = sp_flush(s.a1 * x - s.a1 * y + s.z2);
        s.z2 = sp_flush(x - s.a2 * y);
        x = y;
    }
    return static_cast<SPFLOAT>(x);
}
}  // namespace

int sp_phaser_create(sp_phaser** p) {
    *p = new sp_phaser;
    return SP_OK;
}

int sp_phaser_destroy(sp_phaser** p) {
    if (!p || !*p) return SP_NOT_OK;
    delete *p;
    *p = nullptr;
    return SP_OK;
}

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
    double bpm = sp_clamp<double>(finiteOr(p->lfobpm, 30), 0.0, 60.0 * p->sr);
    p->lfoPhase += bpm / 60.0 / p->sr;
    if (p->lfoPhase >= 1.0) p->lfoPhase -= std::floor(p->lfoPhase);
    if (p->level != p->levelSeen) {
        p->levelSeen = p->level;
        p->gain = static_cast<SPFLOAT>(std::pow(10.0, sp_clamp<double>(finiteOr(p->level, 0), -120, 40) / 20.0));
    }

    const SPFLOAT fb = 0.9f * sp_clamp(finiteOr(p->feedback_gain, 0), 0.0f, 1.0f);
    const SPFLOAT d = p->VibratoMode >= 0.5f ? 2.0f : sp_clamp(finiteOr(p->depth, 1), 0.0f, 1.0f);
    const SPFLOAT dry = 1.0f - 0.5f * d;
    const SPFLOAT wet = (p->invert >= 0.5f ? -0.5f : 0.5f) * d;
    SPFLOAT* in[2] = {inL, inR};
    SPFLOAT* out[2] = {outL, outR};
    for (int c = 0; c < 2; ++c) {
        SPFLOAT x = std::isfinite(*in[c]) ? *in[c] : 0.0f;
        SPFLOAT phased = chain(p->stages[c], x + fb * p->fbState[c]);
        p->fbState[c] = sp_flush(phased);
        *out[c] = p->gain * (dry * x + wet * phased);
    }
    return SP_OK;
}
