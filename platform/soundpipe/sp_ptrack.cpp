/*
 * Estimates pitch and loudness once per hop from the latest two hops of input. Samples collect in
 * a ring; when a hop is complete they are windowed, zero-padded and transformed, and the strongest
 * spectral peaks are picked. Subharmonics of the top peaks become candidate fundamentals, each
 * scored by how well its harmonics match the peaks, and the winner is refined. Between analyses
 * the compute call repeats the last results. Init allocates every buffer and the plan, which one
 * release helper frees.
 */
#include "platform/soundpipe/sp_ptrack.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/accelerate/FFTWPlanner.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
constexpr double kMinPitch = 30.0;
constexpr double kPeakFloorRatio = 1e-3;  // 60 dB below the strongest peak
constexpr double kSilence = 1e-5;
// Only the strongest few peaks propose fundamentals, each divided by 1 to `kSubharmonics`; every
// peak found still counts in the scoring.
constexpr int kCandidatePeaks = 5;
constexpr int kSubharmonics = 6;
constexpr int kMaxHarmonics = 30;
// Charged for each harmonic without a peak, on a scale where the strongest peak earns 1. It keeps
// low candidates, whose dense harmonics would match almost anything, from winning.
constexpr double kMissingPenalty = 0.3;
constexpr double kTolerance = 0.03;

// Frees whatever has been allocated and resets all fields to defaults, so it also serves a
// half-finished init and a struct never initialised. Settings and last results are lost too.
void release(sp_ptrack* p) {
    if (p->plan) {
        // FFTW's planner, including plan destruction, is not thread-safe; only executing a plan
        // is.
        std::lock_guard<std::mutex> lock(FFTWPlannerLock());
        fftwf_destroy_plan(static_cast<fftwf_plan>(p->plan));
    }
    fftwf_free(p->ring);
    fftwf_free(p->window);
    fftwf_free(p->fftin);
    fftwf_free(p->spectrum);
    fftwf_free(p->mags);
    delete[] p->found;
    *p = sp_ptrack{};
}

// Fills p->found with up to p->peaks peaks, strongest first; returns how many.
std::uint32_t findPeaks(sp_ptrack* p) {
    const std::uint32_t bins = p->fftsize / 2 + 1;
    const double binHz = double(p->sr) / p->fftsize;
    float strongest = 0;
    // The first and last bins are left out because a peak needs a neighbour on each side.
    for (std::uint32_t k = 1; k + 1 < bins; ++k) strongest = std::max(strongest, p->mags[k]);
    if (!(strongest > 0)) return 0;
    const float floor = static_cast<float>(strongest * kPeakFloorRatio);
    std::uint32_t n = 0;
    for (std::uint32_t k = 1; k + 1 < bins; ++k) {
        const float m = p->mags[k];
        // Strict on the left and not on the right, so a top shared by two equal bins counts once.
        if (m < floor || !(m > p->mags[k - 1] && m >= p->mags[k + 1])) continue;
        if (n == p->peaks && m <= p->found[n - 1].mag) continue;
        // Parabola through the log magnitudes of the three bins.
        const double a = std::log(p->mags[k - 1] + 1e-30), b = std::log(m + 1e-30), c = std::log(p->mags[k + 1] + 1e-30);
        const double denom = a - 2 * b + c;
        // The vertex offset in bins: equal neighbours give 0, and the clamp keeps it within half a
        // bin of the maximum.
        const double shift = denom < 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0;
        sp_ptrack_peak peak{static_cast<float>((k + shift) * binHz),
                            static_cast<float>(std::exp(b - 0.25 * (a - c) * shift))};
        // When the list is full, the new peak takes the weakest one's slot; the loop then moves it
        // up to keep the order by magnitude.
        std::uint32_t i = n < p->peaks ? n++ : n - 1;
        while (i > 0 && p->found[i - 1].mag < peak.mag) {
            p->found[i] = p->found[i - 1];
            --i;
        }
        p->found[i] = peak;
    }
    return n;
}

// How well the harmonics of `f0` explain the peaks; with `refined`, also the pitch averaged from
// the matched peaks.
double score(const sp_ptrack* p, std::uint32_t n, double f0, double top, double* refined) {
    const double strongest = p->found[0].mag;
    // Counts harmonics up to the highest peak: top 660 and `f0` 220 give 3.
    const int harmonics = std::clamp(static_cast<int>(top / f0 + 0.5), 1, kMaxHarmonics);
    double total = 0, weighted = 0, weights = 0;
    for (int h = 1; h <= harmonics; ++h) {
        const double want = h * f0;
        // The tolerance grows with the harmonic, 3% of its frequency: 6.6 Hz at 220, 19.8 Hz at
        // 660.
        const double tolerance = kTolerance * want;
        int best = -1;
        double bestDistance = tolerance;
        for (std::uint32_t j = 0; j < n; ++j) {
            const double d = std::fabs(p->found[j].freq - want);
            if (d <= bestDistance) {
                bestDistance = d;
                best = static_cast<int>(j);
            }
        }
        if (best < 0) {
            // With equal peaks at 440 and 660, 220 scores 2 - 0.3 = 1.7, 440 scores 1 - 0.3 = 0.7
            // and 110 scores 2 - 4 * 0.3 = 0.8, so a missing fundamental is still found.
            total -= kMissingPenalty;
            continue;
        }
        const double rel = p->found[best].mag / strongest;
        total += rel;
        // Each matched peak divided by its harmonic number is one estimate of the fundamental;
        // stronger peaks weigh more.
        weighted += rel * p->found[best].freq / h;
        weights += rel;
    }
    if (refined) *refined = weights > 0 ? weighted / weights : f0;
    return total;
}

void analyse(sp_ptrack* p) {
    const std::uint32_t N = p->winsize;
    // Oldest sample first.
    for (std::uint32_t i = 0; i < N; ++i) p->fftin[i] = p->ring[(p->pos + i) % N] * p->window[i];
    // The padding doubles the transform length, which halves the bin spacing for the peak fit. It
    // is cleared each time so that only the windowed samples enter.
    std::memset(p->fftin + N, 0, (p->fftsize - N) * sizeof(float));
    auto* X = static_cast<fftwf_complex*>(p->spectrum);
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(p->plan), p->fftin, X);
    const std::uint32_t bins = p->fftsize / 2 + 1;
    for (std::uint32_t k = 0; k < bins; ++k) p->mags[k] = std::sqrt(X[k][0] * X[k][0] + X[k][1] * X[k][1]);

    // Loudness covers just the newest hop, while the spectrum spans two.
    p->amp = static_cast<SPFLOAT>(std::sqrt(p->hopsum / p->hopsize));
    // Here, and at the returns below, `freq` keeps its last value, so pitch holds through silence
    // while `amp` still updates.
    if (p->amp < kSilence) return;
    const std::uint32_t n = findPeaks(p);
    if (n == 0) return;
    double top = 0;
    for (std::uint32_t j = 0; j < n; ++j) top = std::max<double>(top, p->found[j].freq);
    // At least two periods must fit in the window: with 1024 samples at 44100 Hz the limit is 86.1
    // Hz, above the fixed minimum.
    const double lowest = std::max(kMinPitch, 2.0 * p->sr / N);
    double bestScore = -1e30, bestF0 = 0;
    for (std::uint32_t j = 0; j < n && j < static_cast<std::uint32_t>(kCandidatePeaks); ++j) {
        for (int d = 1; d <= kSubharmonics; ++d) {
            const double f0 = p->found[j].freq / d;
            if (f0 < lowest) break;
            const double s = score(p, n, f0, top, nullptr);
            // Scores that are practically equal go to the higher fundamental, which avoids
            // needless octave drops.
            if (s > bestScore + 1e-9 || (std::fabs(s - bestScore) <= 1e-9 && f0 > bestF0)) {
                bestScore = s;
                bestF0 = f0;
            }
        }
    }
    if (bestF0 <= 0) return;
    double refined = bestF0;
    score(p, n, bestF0, top, &refined);
    p->freq = static_cast<SPFLOAT>(refined);
}
}  // namespace

int sp_ptrack_create(sp_ptrack** p) {
    if (!p) return SP_NOT_OK;
    *p = new sp_ptrack{};
    return SP_OK;
}

int sp_ptrack_destroy(sp_ptrack** p) {
    if (!p || !*p) return SP_NOT_OK;
    release(*p);
    delete *p;
    *p = nullptr;
    return SP_OK;
}

int sp_ptrack_init(sp_data* sp, sp_ptrack* p, std::uint32_t ihopsize, std::uint32_t ipeaks) {
    if (!sp || !p) return SP_NOT_OK;
    // Lets init run again on the same struct without leaking; it must come before the fields below
    // are set, as it clears them.
    release(p);
    p->sr = sp->sr > 0 ? sp->sr : 44100;
    // The limits keep the transform between 128 and 262144 points, four times the hop.
    p->hopsize = static_cast<std::uint32_t>(std::clamp<std::uint32_t>(ihopsize, 32, 65536));
    p->peaks = static_cast<std::uint32_t>(std::clamp<std::uint32_t>(ipeaks, 1, 100));
    p->winsize = 2 * p->hopsize;
    p->fftsize = 2 * p->winsize;
    const std::uint32_t bins = p->fftsize / 2 + 1;
    p->ring = fftwf_alloc_real(p->winsize);
    p->window = fftwf_alloc_real(p->winsize);
    p->fftin = fftwf_alloc_real(p->fftsize);
    p->spectrum = fftwf_alloc_complex(bins);
    p->mags = fftwf_alloc_real(bins);
    p->found = new sp_ptrack_peak[p->peaks];
    // FFTW's allocators report failure by returning null, and release accepts a partly filled set.
    if (!p->ring || !p->window || !p->fftin || !p->spectrum || !p->mags) {
        release(p);
        return SP_NOT_OK;
    }
    std::fill_n(p->ring, p->winsize, 0.0f);
    for (std::uint32_t i = 0; i < p->winsize; ++i) {
        const double x = SP_TWOPI * i / p->winsize;
        // A four-term cosine taper that falls to 0.00006 at the edge, so strong peaks leak little
        // into distant bins.
        p->window[i] = static_cast<float>(0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                                          0.01168 * std::cos(3 * x));
    }
    {
        std::lock_guard<std::mutex> lock(FFTWPlannerLock());
        // `FFTW_ESTIMATE` plans without measuring, so the arrays are not overwritten and init
        // stays quick.
        p->plan = fftwf_plan_dft_r2c_1d(static_cast<int>(p->fftsize), p->fftin,
                                        static_cast<fftwf_complex*>(p->spectrum), FFTW_ESTIMATE);
    }
    if (!p->plan) {
        release(p);
        return SP_NOT_OK;
    }
    return SP_OK;
}

int sp_ptrack_compute(sp_data*, sp_ptrack* p, SPFLOAT* in, SPFLOAT* freq, SPFLOAT* amp) {
    if (p->plan) {
        const float x = std::isfinite(*in) ? *in : 0.0f;
        p->ring[p->pos] = x;
        // After the step, `pos` marks the oldest sample, which is where the analysis starts
        // reading.
        p->pos = (p->pos + 1) % p->winsize;
        p->hopsum += double(x) * x;
        if (++p->count >= p->hopsize) {
            analyse(p);
            p->count = 0;
            p->hopsum = 0;
        }
    }
    // Either output pointer may be null; without a plan both values stay at what the struct holds.
    if (freq) *freq = p->freq;
    if (amp) *amp = p->amp;
    return SP_OK;
}
