/*
 * Synthesizes a voice by driving a chain of tube sections with a glottal pulse plus filtered
 * noise. Each compute call makes one glottal sample and runs the tract twice on it. The fields are
 * read at the start of a 64-sample block; at its end the tract diameters move towards their
 * targets and new reflection coefficients are derived. Within a block, old and new values are
 * blended so that changes do not click. Init must run before compute, because it builds the nose,
 * the first pulse and both sets of reflections.
 */
#include "platform/soundpipe/sp_vocwrapper.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_noise.hpp"

namespace {
using V = sp_vocwrapper;
constexpr int kBladeStart = 10, kTipStart = 32, kLipStart = 39;
// Section 44 - 28 + 1 = 17, where the nasal branch joins the tract.
constexpr int kNoseStart = V::kTract - V::kNose + 1;
constexpr double kGlottalReflection = 0.75, kLipReflection = -0.85;
constexpr double kMovementSpeed = 15.0, kGridOffset = 1.7;
constexpr double kTongueLowest = 12.0, kTongueHighest = 29.0;          // tract sections
constexpr double kTongueClosed = 2.05, kTongueOpen = 3.5;              // tongue diameters
constexpr double kVelumClosed = 0.01, kVelumOpen = 0.4;

// Clamps a finite field to lo..hi; NaN and infinity give `last` instead, so they never reach the
// filter state.
double held(SPFLOAT v, double lo, double hi, double last) {
    return std::isfinite(v) ? sp_clamp(static_cast<double>(v), lo, hi) : last;
}

// Steps by at most `up` or `down` and stops exactly at the target, so the value cannot overshoot
// and oscillate.
double moveTowards(double current, double target, double up, double down) {
    return current < target ? std::fmin(current + up, target) : std::fmax(current - down, target);
}

// The Liljencrants-Fant pulse's constants for a tenseness.
void setUpPulse(V* p, double tenseness) {
    // A tenseness of 0.6 gives Rd = 1.2. The clamp flattens both ends: below 0.1 Rd stays at 2.7,
    // above about 0.83 at 0.5.
    const double Rd = sp_clamp(3.0 * (1.0 - tenseness), 0.5, 2.7);
    const double Ra = -0.01 + 0.048 * Rd;
    const double Rk = 0.224 + 0.118 * Rd;
    const double Rg = (Rk / 4) * (0.5 + 1.2 * Rk) / (0.11 * Rd - Ra * (0.5 + 1.2 * Rk));
    const double Ta = Ra, Tp = 1 / (2 * Rg), Te = Tp + Tp * Rk;
    const double epsilon = 1 / Ta;
    const double shift = std::exp(-epsilon * (1 - Te));
    const double delta = 1 - shift;
    const double rhs = ((1 / epsilon) * (shift - 1) + (1 - Te) * shift) / delta;
    const double lower = -(Te - Tp) / 2 + rhs;
    const double omega = SP_PI / Tp;
    // Te lies past Tp, so this sine is negative; `lower` is negative too, which makes y positive
    // and its logarithm valid.
    const double s = std::sin(omega * Te);
    const double y = -SP_PI * s * -lower / (Tp * 2);
    const double alpha = std::log(y) / (Tp / 2 - Te);
    // E0 is scaled so the rising part reaches exactly -1 at Te. The return part also starts there
    // at (-1 + shift) / delta = -1 and ends at 0 when t = 1, so the pulse has no step at either
    // joint.
    p->E0 = -1 / (s * std::exp(alpha * Te));
    p->alpha = alpha;
    p->epsilon = epsilon;
    p->shift = shift;
    p->delta = delta;
    p->Te = Te;
    p->omega = omega;
}

// Advances the glottis by one sample. Frequency and pulse shape are renewed only when a period
// ends, because changing them in mid-period would make the waveform jump.
double glottisStep(V* p, double lambda, double sr, double noise) {
    p->timeInWaveform += 1.0 / sr;
    if (p->timeInWaveform > p->waveformLength) {
        // Carrying the remainder over, instead of restarting at 0, keeps the average pitch right
        // when a period is not a whole number of samples.
        p->timeInWaveform -= p->waveformLength;
        const double f = p->oldFreq * (1 - lambda) + p->newFreq * lambda;
        p->waveformLength = 1.0 / f;
        setUpPulse(p, p->oldTenseness * (1 - lambda) + p->newTenseness * lambda);
        if (p->timeInWaveform > p->waveformLength) p->timeInWaveform = 0.0;
    }
    const double t = p->timeInWaveform / p->waveformLength;
    const double tenseness = p->newTenseness;
    double out = t > p->Te ? (-std::exp(-p->epsilon * (t - p->Te)) + p->shift) / p->delta
                           : p->E0 * std::exp(p->alpha * t) * std::sin(p->omega * t);
    out *= p->loudness;
    // The noise swells in the first half of each period, so the breath pulses with the voice.
    const double voiced = 0.1 + 0.2 * std::fmax(0.0, std::sin(2 * SP_PI * t));
    const double modulator = tenseness * voiced + (1 - tenseness) * 0.3;
    // At tenseness 1 the first factor is 0 and no noise is added. At tenseness 0 the loudness is
    // 0, so only noise remains, at 0.3 * 0.2 = 0.06 of its level.
    out += (1 - std::sqrt(tenseness)) * modulator * noise * 0.2;
    return out;
}

// Lays a cosine-shaped narrowing, centred on tongueIndex, over the blade sections; the sections
// outside them keep the diameters given by init.
void setRestDiameter(V* p, double tongueIndex, double tongueDiameter) {
    for (int i = kBladeStart; i < kLipStart; ++i) {
        const double t = 1.1 * SP_PI * (tongueIndex - i) / (kTipStart - kBladeStart);
        // At the tongue's centre, a tongue diameter of 2.05 leaves a section diameter of about
        // 0.33, and 3.5 leaves 1.3.
        const double fixed = 2 + (tongueDiameter - 2) / 1.5;
        double curve = (1.5 - fixed + kGridOffset) * std::cos(t);
        if (i == kBladeStart - 2 || i == kLipStart - 1) curve *= 0.8;
        if (i == kBladeStart || i == kLipStart - 2) curve *= 0.94;
        p->restDiameter[i] = 1.5 - curve;
    }
    p->targetDiameter = p->restDiameter;
}

// Maps the 0..1 fields to tract units: pos 0.5 is section 20.5, and diam 1 is a tongue diameter of
// 3.5. Only targets are set here; reshapeTract does the moving.
void readShape(V* p) {
    const double pos = held(p->pos, 0.0, 1.0, 0.5);
    const double diam = held(p->diam, 0.0, 1.0, 1.0);
    setRestDiameter(p, kTongueLowest + pos * (kTongueHighest - kTongueLowest),
                    kTongueClosed + diam * (kTongueOpen - kTongueClosed));
    p->velumTarget = kVelumClosed + held(p->nasal, 0.0, 1.0, 0.0) * (kVelumOpen - kVelumClosed);
}

// Shifts the present coefficients into the old set and derives the new set from the current
// diameters. It must run once per block, since tractStep blends from one set to the other.
void calculateReflections(V* p) {
    for (int i = 0; i < V::kTract; ++i) p->A[i] = p->diameter[i] * p->diameter[i];
    for (int i = 1; i < V::kTract; ++i) {
        p->reflection[i] = p->newReflection[i];
        // Equal areas reflect nothing; going from area 2.25 to 0.25 gives 0.8. A closed section
        // gets 0.999, which avoids 0 / 0 when its neighbour is closed too.
        p->newReflection[i] = p->A[i] == 0 ? 0.999 : (p->A[i - 1] - p->A[i]) / (p->A[i - 1] + p->A[i]);
    }
    p->reflectionLeft = p->newReflectionLeft;
    p->reflectionRight = p->newReflectionRight;
    p->reflectionNose = p->newReflectionNose;
    // Three tubes meet here, so each coefficient weighs its own area against the sum of all three.
    const double sum = p->A[kNoseStart] + p->A[kNoseStart + 1] + p->noseA[0];
    p->newReflectionLeft = (2 * p->A[kNoseStart] - sum) / sum;
    p->newReflectionRight = (2 * p->A[kNoseStart + 1] - sum) / sum;
    p->newReflectionNose = (2 * p->noseA[0] - sum) / sum;
}

void reshapeTract(V* p, double deltaTime) {
    // At 44.1 kHz a block lasts about 1.45 ms, so amount is about 0.022.
    const double amount = deltaTime * kMovementSpeed;
    for (int i = 0; i < V::kTract; ++i) {
        double slowReturn;
        if (i < kNoseStart)
            slowReturn = 0.6;
        else if (i >= kTipStart)
            slowReturn = 1.0;
        else
            slowReturn = 0.6 + 0.4 * (i - kNoseStart) / (kTipStart - kNoseStart);
        // Sections close at 2 * amount but open at 0.6 to 1 times amount, with those nearer the
        // lips opening faster.
        p->diameter[i] = moveTowards(p->diameter[i], p->targetDiameter[i], slowReturn * amount, 2 * amount);
    }
    // Of the nose only the first section moves; it acts as the velum.
    p->noseDiameter[0] = moveTowards(p->noseDiameter[0], p->velumTarget, amount * 0.25, amount * 0.1);
    p->noseA[0] = p->noseDiameter[0] * p->noseDiameter[0];
}

// One step of the tract; returns the lip and nose outputs summed.
double tractStep(V* p, double glottal, double lambda) {
    constexpr int n = V::kTract;
    // Both ends reflect part of the arriving wave, the lips with inverted sign; the glottal sample
    // enters at section 0.
    p->junctionR[0] = p->L[0] * kGlottalReflection + glottal;
    p->junctionL[n] = p->R[n - 1] * kLipReflection;
    // All junctions are computed from the waves of the previous step, and R and L are overwritten
    // only afterwards. Updating in place would let a wave cross several sections in one step.
    for (int i = 1; i < n; ++i) {
        const double r = p->reflection[i] * (1 - lambda) + p->newReflection[i] * lambda;
        const double w = r * (p->R[i - 1] + p->L[i]);
        p->junctionR[i] = p->R[i - 1] - w;
        p->junctionL[i] = p->L[i] + w;
    }
    // Replaces what the loop stored for this section, since its two-way junction ignores the nose.
    const int i = kNoseStart;
    double r = p->newReflectionLeft * (1 - lambda) + p->reflectionLeft * lambda;
    p->junctionL[i] = r * p->R[i - 1] + (1 + r) * (p->noseL[0] + p->L[i]);
    r = p->newReflectionRight * (1 - lambda) + p->reflectionRight * lambda;
    p->junctionR[i] = r * p->L[i] + (1 + r) * (p->R[i - 1] + p->noseL[0]);
    r = p->newReflectionNose * (1 - lambda) + p->reflectionNose * lambda;
    p->noseJunctionR[0] = r * p->noseL[0] + (1 + r) * (p->L[i] + p->R[i - 1]);
    for (int k = 0; k < n; ++k) {
        // The factor 0.999 is the loss per section; sp_flush is applied to each stored wave as the
        // tract decays.
        p->R[k] = sp_flush(p->junctionR[k] * 0.999);
        p->L[k] = sp_flush(p->junctionL[k + 1] * 0.999);
    }
    constexpr int m = V::kNose;
    p->noseJunctionL[m] = p->noseR[m - 1] * kLipReflection;
    for (int k = 1; k < m; ++k) {
        const double w = p->noseReflection[k] * (p->noseR[k - 1] + p->noseL[k]);
        p->noseJunctionR[k] = p->noseR[k - 1] - w;
        p->noseJunctionL[k] = p->noseL[k] + w;
    }
    for (int k = 0; k < m; ++k) {
        p->noseR[k] = sp_flush(p->noseJunctionR[k]);
        p->noseL[k] = sp_flush(p->noseJunctionL[k + 1]);
    }
    return p->R[n - 1] + p->noseR[m - 1];
}
}  // namespace

int sp_vocwrapper_create(sp_vocwrapper** p) { return sp_module_create(p); }

int sp_vocwrapper_destroy(sp_vocwrapper** p) { return sp_module_destroy(p); }

// Resets the whole struct, the public fields included, so callers set their fields after this
// call.
int sp_vocwrapper_init(sp_data* sp, sp_vocwrapper* p) {
    *p = sp_vocwrapper{};
    // Sections 0 to 6 get 0.6, 7 to 11 get 1.1 and the rest 1.5.
    for (int i = 0; i < V::kTract; ++i) p->diameter[i] = i < 7 - 0.5 ? 0.6 : (i < 12 ? 1.1 : 1.5);
    p->restDiameter = p->targetDiameter = p->diameter;
    for (int i = 0; i < V::kNose; ++i) {
        const double d = 2.0 * i / V::kNose;
        // The nose widens to its middle and narrows again; at i = 14, d is 1 and the 2.0 that
        // results is capped at 1.9.
        p->noseDiameter[i] = std::fmin(d < 1 ? 0.4 + 1.6 * d : 0.5 + 1.5 * (2 - d), 1.9);
    }
    // Must precede the areas and reflections below, which are derived from this opening.
    p->noseDiameter[0] = p->velumTarget;
    for (int i = 0; i < V::kNose; ++i) p->noseA[i] = p->noseDiameter[i] * p->noseDiameter[i];
    for (int i = 1; i < V::kNose; ++i)
        p->noseReflection[i] = (p->noseA[i - 1] - p->noseA[i]) / (p->noseA[i - 1] + p->noseA[i]);
    // Start in the shape the fields give, without gliding into it.
    readShape(p);
    p->diameter = p->targetDiameter;
    calculateReflections(p);
    // The second call copies the new set into the old one, so the first block blends between equal
    // values.
    calculateReflections(p);
    p->oldFreq = p->newFreq = held(p->freq, 1.0, 0.45 * sp_rate(sp), 160.0);
    p->oldTenseness = p->newTenseness = held(p->tenseness, 0.0, 1.0, 0.6);
    p->loudness = std::pow(p->newTenseness, 0.25);
    p->waveformLength = 1.0 / p->newFreq;
    setUpPulse(p, p->newTenseness);
    return SP_OK;
}

int sp_vocwrapper_compute(sp_data* sp, sp_vocwrapper* p, SPFLOAT*, SPFLOAT* out) {
    const double sr = sp_rate(sp);
    // Fields changed in mid-block take effect at the next block start.
    if (p->counter == 0) {
        p->oldFreq = p->newFreq;
        p->newFreq = held(p->freq, 1.0, 0.45 * sr, p->newFreq);
        p->oldTenseness = p->newTenseness;
        p->newTenseness = held(p->tenseness, 0.0, 1.0, p->newTenseness);
        p->loudness = std::pow(p->newTenseness, 0.25);
        readShape(p);
    }
    // Breath noise through a wide band-pass around 500 Hz.
    const double x = sp_noise_sample(sp);
    // Tuning coefficient of a two-integrator filter whose band output is used as the breath noise.
    const double f = 2.0 * std::sin(SP_PI * 500.0 / sr);
    p->aspirationLow += f * p->aspirationBand;
    const double high = x - p->aspirationLow - 2.0 * p->aspirationBand;
    p->aspirationBand = sp_flush(p->aspirationBand + f * high);
    p->aspirationLow = sp_flush(p->aspirationLow);

    const double lambda1 = static_cast<double>(p->counter) / V::kBlock;
    // The second tract step falls half a sample later, so its blend is half a step further on;
    // both steps share one glottal sample.
    const double lambda2 = (p->counter + 0.5) / V::kBlock;
    const double glottal = glottisStep(p, lambda1, sr, p->aspirationBand);
    double v = tractStep(p, glottal, lambda1);
    v += tractStep(p, glottal, lambda2);
    *out = static_cast<SPFLOAT>(v * 0.125);
    if (++p->counter == V::kBlock) {
        p->counter = 0;
        reshapeTract(p, V::kBlock / sr);
        // Has to follow reshapeTract, so the next block blends towards the shape just reached.
        calculateReflections(p);
    }
    return SP_OK;
}
