/*
 * Runs a stereo reverb as a feedback network of eight delay lines, one sample per call. Init fixes
 * the delay lengths from the sample rate; compute refreshes the decay, equaliser and level gains
 * only when their fields change. The pre-delayed input joins the mixed outputs of the previous
 * call, passes each line's diffuser, delay and decay filters, and the results are summed to two
 * wet channels, equalised and blended with the dry input. Init must run before compute, since it
 * allocates the delay memory.
 */
#include "platform/soundpipe/sp_zitarev.hpp"

#include <cmath>

namespace {
// Per line: delay (ms) and diffuser all-pass (ms); the diffusers alternate in sign.
constexpr double kDelay[8] = {153.1, 210.4, 127.8, 256.9, 174.7, 192.3, 125.0, 220.0};
constexpr double kDiffuser[8] = {20.3, 24.2, 31.6, 27.2, 35.4, 17.7, 22.2, 29.1};
constexpr double kMaxPredelayMs = 200.0;
constexpr double kEqQ = 0.7071;
// Brings the summed lines back to about the level of the input for a steady signal.
constexpr SPFLOAT kWetScale = 0.6f;

// A 60 dB fall is a factor of 10^-3 spread over rt60, so one pass takes its share: a 0.1734 s loop
// with rt60 = 2 s gets 10^-0.26 = 0.55. Zero, negative or NaN times give 0, which stops the
// recirculation.
double decayGain(double rt60, double seconds) {
    if (!(rt60 > 0.0)) return 0.0;
    return std::pow(10.0, -3.0 * seconds / rt60);
}

// Pole of the one-pole low-pass whose gain at `freq` is `g` (0 < g < 1).
double dampingPole(double g, double freq, double sr) {
    if (!(g > 0.0) || g >= 1.0) return 0.0;
    double c = std::cos(SP_TWOPI * sp_clamp(freq, 1.0, 0.5 * sr) / sr);
    // Setting the squared gain at `freq` to g^2 gives p^2 - 2(b/a)p + 1 = 0; the root inside the
    // unit circle is returned. For g = 0.5 at a quarter of the sample rate, c = 0, a = 0.75, b = 1
    // and p = 0.451. The fmax catches rounding just below zero.
    double a = 1.0 - g * g;
    double b = 1.0 - g * g * c;
    return a / (b + std::sqrt(std::fmax(b * b - a * a, 0.0)));
}

SPFLOAT safe(SPFLOAT v, SPFLOAT fallback) { return std::isfinite(v) ? v : fallback; }

void applyDecay(sp_zitarev* z) {
    const double lowT = safe(z->rt60_low, 0), midT = safe(z->rt60_mid, 0);
    const double xover = sp_clamp<double>(safe(z->lf_x, 200), 1.0, 0.45 * z->sr);
    const double dampF = safe(z->hf_damping, 6000);
    for (auto& l : z->lines) {
        // Gains are set per line: a longer loop passes fewer times per second and needs a smaller
        // gain to decay at the same rate.
        l.gLow = static_cast<SPFLOAT>(decayGain(lowT, l.loopSeconds));
        l.gMid = static_cast<SPFLOAT>(decayGain(midT, l.loopSeconds));
        l.xoverPole = static_cast<SPFLOAT>(sp_onepole_coef(xover, z->sr));
        // The damping filter has gain gMid at `dampF`, on top of the band gain gMid. The loss in
        // dB per pass doubles there, which halves the decay time.
        l.dampPole = static_cast<SPFLOAT>(dampingPole(l.gMid, dampF, z->sr));
    }
}

SPFLOAT dbToGain(SPFLOAT db) { return static_cast<SPFLOAT>(std::pow(10.0, sp_clamp<double>(safe(db, 0), -120, 40) / 20.0)); }

void applyEq(sp_zitarev* z) {
    for (int c = 0; c < 2; ++c) {
        z->eq1[c].fc = safe(z->eq1_freq, 315);
        z->eq1[c].v = dbToGain(z->eq1_level);
        z->eq2[c].fc = safe(z->eq2_freq, 1500);
        z->eq2[c].v = dbToGain(z->eq2_level);
    }
}

// In-place fast Walsh-Hadamard transform of 8 values, scaled to stay orthogonal.
void hadamard8(SPFLOAT* v) {
    // Three rounds of sums and differences, at spacings 1, 2 and 4, multiply the energy by 8,
    // which the final scaling undoes. A lone 1 becomes eight values of 0.354, so the mix itself
    // neither adds nor removes energy.
    for (int h = 1; h < 8; h <<= 1)
        for (int i = 0; i < 8; i += 2 * h)
            for (int j = i; j < i + h; ++j) {
                SPFLOAT a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
    const SPFLOAT s = 0.35355339f;  // 1/sqrt(8)
    for (int i = 0; i < 8; ++i) v[i] *= s;
}
}  // namespace

int sp_zitarev_create(sp_zitarev** z) { return sp_module_create(z); }

int sp_zitarev_destroy(sp_zitarev** z) { return sp_module_destroy(z); }

int sp_zitarev_init(sp_data* sp, sp_zitarev* z) {
    const int sr = sp->sr > 0 ? sp->sr : 44100;
    *z = sp_zitarev{};
    z->sr = sr;
    for (int i = 0; i < 8; ++i) {
        auto& l = z->lines[i];
        l.diffLen = static_cast<std::size_t>(std::fmax(1.0, std::round(kDiffuser[i] * 0.001 * sr)));
        l.diffGain = (i & 1) ? -0.6f : 0.6f;
        l.diffuser.alloc(l.diffLen);
        l.len = static_cast<std::size_t>(std::fmax(1.0, std::round(kDelay[i] * 0.001 * sr)));
        l.mem.alloc(l.len);
        l.loopSeconds = static_cast<double>(l.len + l.diffLen) / sr;
    }
    for (auto& p : z->predelay) p.alloc(static_cast<std::size_t>(kMaxPredelayMs * 0.001 * sr) + 1);
    for (int c = 0; c < 2; ++c)
        for (sp_pareq* eq : {&z->eq1[c], &z->eq2[c]}) {
            sp_pareq_init(sp, eq);
            eq->q = static_cast<SPFLOAT>(kEqQ);
        }
    return SP_OK;
}

int sp_zitarev_compute(sp_data* sp, sp_zitarev* z, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    const SPFLOAT decayIn[4] = {z->lf_x, z->rt60_low, z->rt60_mid, z->hf_damping};
    // The stored values start at -1e30, so the first call with ordinary settings computes the
    // coefficients, which are 0 until then.
    if (decayIn[0] != z->seen[0] || decayIn[1] != z->seen[1] || decayIn[2] != z->seen[2] ||
        decayIn[3] != z->seen[3]) {
        for (int i = 0; i < 4; ++i) z->seen[i] = decayIn[i];
        applyDecay(z);
    }
    const SPFLOAT eqIn[4] = {z->eq1_freq, z->eq1_level, z->eq2_freq, z->eq2_level};
    if (eqIn[0] != z->seen[4] || eqIn[1] != z->seen[5] || eqIn[2] != z->seen[6] || eqIn[3] != z->seen[7]) {
        for (int i = 0; i < 4; ++i) z->seen[4 + i] = eqIn[i];
        applyEq(z);
    }
    if (z->level != z->levelSeen) {
        z->levelSeen = z->level;
        z->gain = dbToGain(z->level);
    }

    // A NaN or infinity let in here would keep circulating in the lines, so it is replaced by
    // silence.
    const SPFLOAT dryL = std::isfinite(*inL) ? *inL : 0.0f;
    const SPFLOAT dryR = std::isfinite(*inR) ? *inR : 0.0f;
    const double pre = sp_clamp<double>(safe(z->in_delay, 0), 0.0, kMaxPredelayMs) * 0.001 * z->sr;
    z->predelay[0].write(dryL);
    z->predelay[1].write(dryR);
    // A pre-delay below one sample reads the sample just written.
    const SPFLOAT xl = pre < 1.0 ? dryL : z->predelay[0].read_linear(pre + 1.0);
    const SPFLOAT xr = pre < 1.0 ? dryR : z->predelay[1].read_linear(pre + 1.0);

    SPFLOAT v[8];
    // All eight outputs are gathered before any line is updated, so each line is fed from the same
    // moment.
    for (int i = 0; i < 8; ++i) v[i] = z->lines[i].out;
    hadamard8(v);
    for (int i = 0; i < 8; ++i) {
        auto& l = z->lines[i];
        SPFLOAT x = v[i] + ((i & 1) ? xr : xl);
        SPFLOAT delayed = l.diffuser.read(l.diffLen);
        // All-pass diffuser: with gain 0.6 an impulse comes out as -0.6 at once and 0.64 after
        // `diffLen` samples, while the level at each frequency is unchanged.
        SPFLOAT w = sp_flush(x + l.diffGain * delayed);
        l.diffuser.write(w);
        SPFLOAT diffused = delayed - l.diffGain * w;
        SPFLOAT y = l.mem.read(l.len);
        l.mem.write(diffused);
        // Two-band decay, then the high-frequency damping.
        l.xoverState = sp_flush(y + l.xoverPole * (l.xoverState - y));
        // The high band is what the low-pass leaves over, so equal gains add back to a plain
        // scaled copy of y.
        SPFLOAT shaped = l.gLow * l.xoverState + l.gMid * (y - l.xoverState);
        l.dampState = sp_flush(shaped + l.dampPole * (l.dampState - shaped));
        l.out = l.dampState;
    }
    const auto& L = z->lines;
    SPFLOAT wet[2] = {kWetScale * (L[0].out + L[2].out - L[4].out + L[6].out),
                      kWetScale * (L[1].out - L[3].out + L[5].out + L[7].out)};
    for (int c = 0; c < 2; ++c) {
        sp_pareq_compute(sp, &z->eq1[c], &wet[c], &wet[c]);
        sp_pareq_compute(sp, &z->eq2[c], &wet[c], &wet[c]);
    }
    const SPFLOAT mix = sp_clamp(safe(z->mix, 1.0f), 0.0f, 1.0f);
    *outL = z->gain * (dryL + mix * (wet[0] - dryL));
    *outR = z->gain * (dryR + mix * (wet[1] - dryR));
    return SP_OK;
}
