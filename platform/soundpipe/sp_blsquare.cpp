/*
 * Builds band-limited sawtooth tables and plays pulses from them. Tables are synthesised by an
 * inverse FFT, one set per sample rate, and shared through a cache. A module takes its set in
 * init; compute then picks a level for the frequency, reads the sawtooth at two phases and outputs
 * the difference. The sp_bl_ functions give other oscillators the same tables and level choice.
 */
#include "platform/soundpipe/sp_blsquare.hpp"

#include <fftw3.h>

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "platform/accelerate/FFTWPlanner.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

// At 44100 Hz maxHarmonics is floor(22050 / 20) = 1102, and level 4, an octave thinner, holds 551.
// Modules share a set through pointers to const, so compute reads it without a lock.
struct sp_blsquare_tables {
    static constexpr int kLevelsPerOctave = 4;
    static constexpr double kLowest = 20.0;  // Hz: lower frequencies use the fullest table
    int sr = 0;
    double maxHarmonics = 0;
    // Level j holds floor(maxHarmonics * 2^(-j/4)) harmonics of a sawtooth falling from 1 to -1.
    std::vector<std::vector<float>> levels;
};

namespace {

std::shared_ptr<const sp_blsquare_tables> build(int sr) {
    auto t = std::make_shared<sp_blsquare_tables>();
    t->sr = sr;
    t->maxHarmonics = std::floor(0.5 * sr / sp_blsquare_tables::kLowest);
    for (int j = 0;; ++j) {
        const auto k = static_cast<int>(std::floor(t->maxHarmonics * std::exp2(-j / double(sp_blsquare_tables::kLevelsPerOctave))));
        // The last level holds only the fundamental. Below a rate of 40 Hz maxHarmonics is 0 and
        // no level is built, which compute turns into silence.
        if (k < 1) break;
        // At least 8 points per cycle of the highest harmonic limit the error of linear
        // interpolation: 1102 harmonics need 8816 points, rounded up to 16384.
        int n = 64;
        while (n < 8 * k) n <<= 1;
        std::vector<float> points(static_cast<std::size_t>(n));
        // The sine series sum (2 / (pi h)) sin(2 pi h x) through one inverse real transform.
        auto* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        for (int h = 0; h <= n / 2; ++h) spectrum[h][0] = spectrum[h][1] = 0.0f;
        // The real transform adds each bin's conjugate, so an imaginary part of -1 / (pi h) yields
        // a sine of amplitude 2 / (pi h).
        for (int h = 1; h <= k; ++h) spectrum[h][1] = static_cast<float>(-1.0 / (SP_PI * h));
        fftwf_plan plan;
        {
            // FFTW's planner is not thread-safe, but executing a plan is, so the lock covers only
            // creating and destroying it.
            std::lock_guard lock(FFTWPlannerLock());
            // FFTW_ESTIMATE leaves the arrays untouched while planning, so the spectrum can be
            // filled beforehand.
            plan = fftwf_plan_dft_c2r_1d(n, spectrum, points.data(), FFTW_ESTIMATE);
        }
        fftwf_execute(plan);
        {
            std::lock_guard lock(FFTWPlannerLock());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(spectrum);
        t->levels.push_back(std::move(points));
    }
    return t;
}

// The cache holds weak pointers, so a set is freed with its last user and rebuilt on the next
// request. The lock is held during the build, so simultaneous requests for one rate build it once.
std::shared_ptr<const sp_blsquare_tables> tablesFor(int sr) {
    static std::mutex mutex;
    static std::map<int, std::weak_ptr<const sp_blsquare_tables>> cache;
    std::lock_guard lock(mutex);
    if (auto t = cache[sr].lock()) return t;
    auto t = build(sr);
    cache[sr] = t;
    return t;
}

// Interpolates linearly between neighbouring points, joining the last to the first. The phase must
// not be negative; exactly 1 reads the first point.
double sawAt(const std::vector<float>& table, double phase) {
    const auto n = table.size();
    const double pos = phase * static_cast<double>(n);
    auto k = static_cast<std::size_t>(pos);
    if (k >= n) k = n - 1;
    const double f = pos - static_cast<double>(k);
    const double a = table[k], b = table[k + 1 < n ? k + 1 : 0];
    return a + f * (b - a);
}

}  // namespace

std::shared_ptr<const sp_blsquare_tables> sp_bl_tables(int sr) { return tablesFor(sr); }

// For 440 Hz at 44100, 50.1 harmonics fit. 4 * log2(1102 / 50.1) is about 17.8, so level 18 is
// chosen, with 48 harmonics reaching 21120 Hz.
int sp_bl_level(const sp_blsquare_tables* t, SPFLOAT freq) {
    int level = -1;
    const double f = std::fabs(static_cast<double>(freq));
    const double allowed = f > 0 ? 0.5 * t->sr / f : t->maxHarmonics;
    if (!std::isfinite(allowed) || allowed < 1.0) {
        level = -1;
    } else if (allowed >= t->maxHarmonics) {
        level = 0;
    } else {
        // The small offset stops rounding noise from pushing an exact level boundary up to the
        // next, duller table.
        const double j = std::ceil(sp_blsquare_tables::kLevelsPerOctave * std::log2(t->maxHarmonics / allowed) - 1e-9);
        level = static_cast<int>(std::min<double>(j, static_cast<double>(t->levels.size() - 1)));
        // Rounding in floor() may leave one harmonic too many: step to a thinner table.
        while (level + 1 < static_cast<int>(t->levels.size()) &&
               std::floor(t->maxHarmonics * std::exp2(-level / 4.0)) > allowed)
            ++level;
    }
    return level;
}

// The level is used unchecked, so callers must rule out -1 first.
double sp_bl_saw(const sp_blsquare_tables* t, int level, double phase) {
    return sawAt(t->levels[static_cast<std::size_t>(level)], phase);
}

std::size_t sp_bl_levels(const sp_blsquare_tables* t) { return t->levels.size(); }

int sp_blsquare_create(sp_blsquare** p) { return sp_module_create(p); }

int sp_blsquare_destroy(sp_blsquare** p) { return sp_module_destroy(p); }

int sp_blsquare_init(sp_data* sp, sp_blsquare* p) {
    p->freq = 440.0f;
    p->amp = 0.5f;
    p->width = 0.5f;
    p->phase = 0.0;
    p->freqSeen = -1.0f;
    p->level = -1;
    const int sr = sp && sp->sr > 0 ? sp->sr : 44100;
    // Initialising again at the same rate keeps the tables and skips the cache lock.
    if (!p->tables || p->tables->sr != sr) p->tables = tablesFor(sr);
    return SP_OK;
}

int sp_blsquare_compute(sp_data* sp, sp_blsquare* p, SPFLOAT*, SPFLOAT* out) {
    const sp_blsquare_tables* t = p->tables.get();
    if (!t || t->levels.empty()) {
        *out = 0.0f;
        return SP_OK;
    }
    if (p->freq != p->freqSeen) {
        p->freqSeen = p->freq;
        p->level = sp_bl_level(t, p->freq);
    }
    const double inc = static_cast<double>(p->freq) / (sp && sp->sr > 0 ? sp->sr : t->sr);
    // A NaN frequency gets level 0, because f > 0 is false for it; the finite check is what keeps
    // it out of the phase.
    if (p->level < 0 || !std::isfinite(inc)) {
        *out = 0.0f;
        return SP_OK;
    }
    const double w = std::isnan(p->width) ? 0.5 : sp_clamp(static_cast<double>(p->width), 0.0, 1.0);
    const auto& table = t->levels[static_cast<std::size_t>(p->level)];
    // With width 0.25, phase 0.1 lags to 0.85 and gives 0.8 + 0.7 = 1.5, the high level; phase
    // 0.75 gives -0.5 - 0 = -0.5, the low one.
    double lagged = p->phase - w;
    if (lagged < 0.0) lagged += 1.0;
    *out = static_cast<SPFLOAT>(p->amp * (sawAt(table, p->phase) - sawAt(table, lagged)));
    double next = p->phase + inc;
    if (next >= 1.0 || next < 0.0) next -= std::floor(next);
    // A tiny negative phase can round to exactly 1.0 after wrapping, so it is reset to keep the
    // phase below 1.
    p->phase = next >= 1.0 ? 0.0 : next;
    return SP_OK;
}
