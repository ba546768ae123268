/*
 * Each call runs three stages: a trigger adds energy, the energy decides at random whether a drop
 * falls, and a drop's decaying noise burst drives three two-pole resonators whose sum is
 * soft-limited. All randomness comes from the context's generator, so the number and order of
 * noise draws shape the output.
 */
#include "platform/soundpipe/sp_drip.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_noise.hpp"

namespace {
constexpr double kRingSeconds = 0.025;
constexpr double kDropsPerTube = 40.0;  // drops per second per unit of intensity, at full energy
constexpr double kGlide = 1.00002;      // a drop's pitch rises by this much per sample (at 44.1 kHz)
constexpr double kOutputGain = 0.04;

double field(SPFLOAT v, double fallback) { return std::isfinite(v) ? static_cast<double>(v) : fallback; }
}  // namespace

int sp_drip_create(sp_drip** p) { return sp_module_create(p); }

int sp_drip_destroy(sp_drip** p) { return sp_module_destroy(p); }

int sp_drip_init(sp_data*, sp_drip* p, SPFLOAT dettack) {
    p->dettack = std::isfinite(dettack) && dettack > 0 ? dettack : 0.0f;
    p->energy = p->level = 0.0;
    p->remaining = 0;
    for (int j = 0; j < 3; ++j) p->centre[j] = p->gain[j] = p->y1[j] = p->y2[j] = 0.0;
    return SP_OK;
}

int sp_drip_compute(sp_data* sp, sp_drip* p, SPFLOAT* trig, SPFLOAT* out) {
    const double sr = sp_rate(sp);
    const double base[3] = {field(p->freq, 450), field(p->freq1, 600), field(p->freq2, 750)};
    const bool struck = trig && *trig != 0.0f;
    if (struck) {
        // Strikes add up, but only to 11, which a single strike reaches with shake_max at 100 (1 +
        // 0.1 * 100).
        p->energy = std::fmin(p->energy + 1.0 + 0.1 * sp_clamp(field(p->shake_max, 0), 0.0, 100.0), 11.0);
        p->remaining = static_cast<long>(p->dettack * sr);
        // A centre of 0 marks a resonator not tuned yet; later strikes keep the pitch its last
        // drop left.
        for (int j = 0; j < 3; ++j)
            if (p->centre[j] <= 0) p->centre[j] = base[j];
    }
    if (p->remaining > 0) {
        --p->remaining;
        // With damp 0.2 the factor is 0.9964, which halves the energy in about 190 samples.
        p->energy *= sp_clamp(0.996 + 0.002 * field(p->damp, 0.2), 0.0, 1.0);
        // This is a chance per sample: 10 tubes at 44100 Hz give 400 / 44100, about 0.009. Energy
        // above 1 makes drops louder, not more frequent.
        const double chance = kDropsPerTube * sp_clamp(field(p->num_tubes, 10), 0.0, 100.0) / sr * std::fmin(p->energy, 1.0);
        // The strike lets its first drop fall at once.
        if (struck || 0.5 * (sp_noise_sample(sp) + 1.0f) < chance) {
            p->level += p->energy;
            // The factor 2.999 keeps the index at 2 even for a noise value of 1; a factor of 3
            // would then index past the arrays.
            const int j = static_cast<int>(0.5 * (sp_noise_sample(sp) + 1.0f) * 2.999);
            // For noise in -1..1 the new pitch is 0.70 to 1.00 of the base, so 450 Hz gives 315 to
            // 450 Hz.
            p->centre[j] = base[j] * (0.85 + 0.15 * sp_noise_sample(sp));
            p->gain[j] = std::fabs(sp_noise_sample(sp)) * 0.5 + 0.5;
        }
    } else {
        // Only new drops end here; the resonators still run and ring out.
        p->energy = 0.0;
    }
    // A drop's excitation is a short burst of noise.
    const double excitation = p->level * sp_noise_sample(sp);
    p->level = sp_flush(p->level * 0.95);
    const double radius = std::exp(-1.0 / (kRingSeconds * sr));
    // Rescaling the exponent gives the same rise per second at any sample rate.
    const double glide = std::pow(kGlide, 44100.0 / sr);
    double y = 0.0;
    for (int j = 0; j < 3; ++j) {
        const double f = sp_clamp(p->centre[j], 0.0, 0.45 * sr);
        const double c = 2.0 * radius * std::cos(2.0 * SP_PI * f / sr);
        const double v = sp_flush(c * p->y1[j] - radius * radius * p->y2[j] + p->gain[j] * excitation);
        p->y2[j] = p->y1[j];
        p->y1[j] = v;
        y += v;
        // The glide stops near 0.45 of the sample rate, so the centre can't grow without bound.
        if (p->centre[j] < 0.45 * sr) p->centre[j] *= glide;
    }
    // A soft limit keeps the densest, highest settings inside -amp..amp.
    *out = static_cast<SPFLOAT>(field(p->amp, 0) * std::tanh(y * kOutputGain));
    return SP_OK;
}
