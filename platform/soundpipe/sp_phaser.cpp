#include "platform/soundpipe/sp_phaser.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kRefresh = 16;

// Both channels side by side (GCC and Clang vector extensions: SSE2 on x86, NEON on ARM).
typedef double v2 __attribute__((vector_size(16)));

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

    if (sp_changed(p->MinNotch1Freq, p->minSeen) | sp_changed(p->MaxNotch1Freq, p->maxSeen)) {
        p->lo = sp_clamp<double>(finiteOr(p->MinNotch1Freq, 100), 1.0, 0.45 * sr);
        const double hi = sp_clamp<double>(finiteOr(p->MaxNotch1Freq, 800), 1.0, 0.45 * sr);
        p->span = std::log(hi / p->lo);
    }
    if (sp_changed(p->Notch_width, p->widthSeen))
        p->radius = std::exp(-SP_PI * sp_clamp<double>(finiteOr(p->Notch_width, 1000), 1.0, 0.5 * sr) / sr);
    // Flushing here, every few samples, keeps decaying states clear of the subnormal range
    // while the per-sample loop stays short.
    for (int c = 0; c < 2; ++c) {
        p->fbState[c] = sp_flush(p->fbState[c]);
        for (int k = 0; k < 4; ++k) {
            p->z1[k][c] = sp_flush(p->z1[k][c]);
            p->z2[k][c] = sp_flush(p->z2[k][c]);
        }
    }
    // The notches are placed when a frame first needs them: frames skipped at rest never do.
    p->notchRatio = sp_clamp<double>(finiteOr(p->NotchFreq, 1.5), 1.0, 16.0);
    p->notchPhase = p->lfoPhase;
    p->notchesPlaced = false;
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

int sp_phaser_compute(sp_data* sp, sp_phaser* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    return sp_phaser_compute_block(sp, p, inL, inR, outL, outR, 1);
}

namespace {
// Frames [0, n) between two refreshes, with the stages' states in registers. Without feedback
// the chain's input does not wait for its last output, so successive frames overlap.
template <bool Feedback>
void render(sp_phaser* p, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR, std::size_t n) {
    v2 a1[4], a2[4], z1[4], z2[4], last;
    std::memcpy(a1, p->a1, sizeof a1);
    std::memcpy(a2, p->a2, sizeof a2);
    std::memcpy(z1, p->z1, sizeof z1);
    std::memcpy(z2, p->z2, sizeof z2);
    std::memcpy(&last, p->fbState, sizeof last);
    const double fb = p->fb, dry = p->dry, wet = p->wet;
    for (std::size_t j = 0; j < n; ++j) {
        const v2 x = {std::isfinite(inL[j]) ? inL[j] : 0.0f, std::isfinite(inR[j]) ? inR[j] : 0.0f};
        v2 v = x;
        if constexpr (Feedback) v = x + fb * last;
        for (int k = 0; k < 4; ++k) {
            const v2 y = a2[k] * v + z1[k];
            z1[k] = a1[k] * (v - y) + z2[k];
            z2[k] = v - a2[k] * y;
            v = y;
        }
        last = v;
        const v2 out = dry * x + wet * v;
        outL[j] = static_cast<SPFLOAT>(out[0]);
        outR[j] = static_cast<SPFLOAT>(out[1]);
    }
    std::memcpy(p->z1, z1, sizeof z1);
    std::memcpy(p->z2, z2, sizeof z2);
    std::memcpy(p->fbState, &last, sizeof last);
}

// The notches for the last refresh; lo, span and radius stand until the next one.
void placeNotches(sp_phaser* p) {
    const double sr = p->sr;
    const double ratio = p->notchRatio, lo = p->lo, span = p->span, r = p->radius, top = 0.45 * sr;
    for (int c = 0; c < 2; ++c) {
        double lfo = std::sin(static_cast<float>(SP_TWOPI * (p->notchPhase + 0.25 * c)));
        double f = lo * std::exp(span * 0.5 * (1.0 + lfo));
        for (int k = 0; k < 4; ++k) {
            const double fc = f < top ? f : top;  // f is never NaN
            p->a1[k][c] = -2.0 * r * std::cos(static_cast<float>(SP_TWOPI * fc / sr));
            p->a2[k][c] = r * r;
            f *= ratio;
        }
    }
    p->notchesPlaced = true;
}

bool isAtRest(const sp_phaser* p) {
    bool rest = p->fbState[0] == 0 && p->fbState[1] == 0;
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 2; ++c) rest &= p->z1[k][c] == 0 && p->z2[k][c] == 0;
    return rest;
}
}  // namespace

int sp_phaser_compute_block(sp_data*, sp_phaser* p, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL,
                            SPFLOAT* outR, std::size_t n) {
    for (std::size_t j = 0; j < n;) {
        if (p->countdown <= 0) {
            refresh(p);
            p->countdown = kRefresh;
        }
        const std::size_t m = std::min(n - j, static_cast<std::size_t>(p->countdown));
        // At rest (every state exactly zero) silence in gives silence out and leaves the states
        // at zero: those frames need no filtering.
        const std::size_t quiet = isAtRest(p) ? sp_silent_frames(inL + j, inR + j, m) : 0;
        std::fill_n(outL + j, quiet, 0.0f);
        std::fill_n(outR + j, quiet, 0.0f);
        if (quiet < m && !p->notchesPlaced) placeNotches(p);
        if (p->fb != 0.0) {
            render<true>(p, inL + j + quiet, inR + j + quiet, outL + j + quiet, outR + j + quiet, m - quiet);
        } else {
            render<false>(p, inL + j + quiet, inR + j + quiet, outL + j + quiet, outR + j + quiet, m - quiet);
        }
        p->countdown -= static_cast<int>(m);
        j += m;
    }
    return SP_OK;
}
