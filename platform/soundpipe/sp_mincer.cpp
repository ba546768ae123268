/*
 * Emits one sample per compute call from the overlap-add buffer and refills that buffer with
 * nextFrame whenever the read index is back at 0, once per hop. Each refill transforms two
 * windowed grains of the table, combines them with the spectrum kept from the refill before,
 * transforms back and adds the result in. Init must succeed first: `size` stays 0 until the
 * buffers and both plans exist, and compute plays silence while it is 0.
 */
#include "platform/soundpipe/sp_mincer.hpp"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/accelerate/FFTWPlanner.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
fftwf_complex* spectrum(void* p) { return static_cast<fftwf_complex*>(p); }

// Shared by init and destroy. Every pointer is nulled after freeing, so a second release finds
// nothing to free twice.
void release(sp_mincer* p) {
    {
        // FFTW's plan creation and destruction are not thread-safe, while executing a plan is, so
        // the lock covers only the plans.
        std::lock_guard lock(FFTWPlannerLock());
        if (p->forward) fftwf_destroy_plan(static_cast<fftwf_plan>(p->forward));
        if (p->inverse) fftwf_destroy_plan(static_cast<fftwf_plan>(p->inverse));
    }
    for (void* b : {static_cast<void*>(p->window), static_cast<void*>(p->grain), static_cast<void*>(p->ola), p->current,
                    p->earlier, p->previous, p->output})
        fftwf_free(b);
    p->forward = p->inverse = nullptr;
    p->window = p->grain = p->ola = nullptr;
    p->current = p->earlier = p->previous = p->output = nullptr;
    p->size = 0;
}

// The table at a fractional position, wrapped around its length, interpolated linearly.
double at(const sp_ftbl& ft, double pos) {
    const auto n = static_cast<double>(ft.size);
    // Floor makes negative positions wrap too: -3 in a table of 100 becomes 97.
    pos -= std::floor(pos / n) * n;
    auto i = static_cast<std::size_t>(pos);
    if (i >= ft.size) i = 0;
    const double f = pos - static_cast<double>(i);
    const std::size_t j = i + 1 < ft.size ? i + 1 : 0;
    return ft.tbl[i] + f * (ft.tbl[j] - ft.tbl[i]);
}

// A windowed grain starting at `start`, read `stride` table points per sample, into `into`.
void analyse(sp_mincer* p, double start, double stride, void* into) {
    // Positions may run off either end of the table, since `at` wraps them. At pitch 2 a
    // 2048-point grain spans 4096 table points.
    for (int i = 0; i < p->size; ++i) p->grain[i] = static_cast<float>(p->window[i] * at(*p->ft, start + i * stride));
    // The plan was made for `current` but also runs on `earlier`. That needs equal alignment,
    // which fftwf_alloc_complex gives both.
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(p->forward), p->grain, spectrum(into));
}

void nextFrame(sp_data* sp, sp_mincer* p) {
    const double sr = sp_rate(sp);
    // A NaN or infinite field would reach the table index, so it is replaced by normal pitch or
    // the table's start.
    const double pitch = std::isfinite(p->pitch) ? static_cast<double>(p->pitch) : 1.0;
    const double time = std::isfinite(p->time) ? static_cast<double>(p->time) : 0.0;
    const double centre = time * sr;
    // Half the grain's span in table points, so that the grain is centred on `time` at any pitch.
    const double half = 0.5 * p->size * pitch;
    analyse(p, centre - half, pitch, p->current);
    analyse(p, centre - half - p->hop * pitch, pitch, p->earlier);
    const int bins = p->size / 2 + 1;
    fftwf_complex* a = spectrum(p->current);
    fftwf_complex* b = spectrum(p->earlier);
    fftwf_complex* prev = spectrum(p->previous);
    fftwf_complex* y = spectrum(p->output);
    for (int k = 0; k < bins; ++k) {
        // No previous output exists yet, so the first frame keeps the grain's own phases.
        if (p->first) {
            y[k][0] = a[k][0];
            y[k][1] = a[k][1];
            continue;
        }
        // The locked phase: the previous output's bin less its neighbours.
        double lr = prev[k][0], li = prev[k][1];
        // A Hann window gives a partial's neighbouring bins the opposite sign (0.5 against -0.25),
        // so subtracting them reinforces it. The end bins have just one neighbour.
        if (k > 0) lr -= prev[k - 1][0], li -= prev[k - 1][1];
        if (k + 1 < bins) lr -= prev[k + 1][0], li -= prev[k + 1][1];
        // Rotated by the phase the grains moved through: L * conj(B).
        const double zr = lr * b[k][0] + li * b[k][1];
        const double zi = li * b[k][0] - lr * b[k][1];
        const double zm = std::hypot(zr, zi);
        // Too small to give a direction, and dividing by it could yield NaN; the grain's own phase
        // is used.
        if (zm < 1e-20) {
            y[k][0] = a[k][0];
            y[k][1] = a[k][1];
            continue;
        }
        // Unit length, so the product below turns the bin without changing its magnitude. With L
        // at 90 degrees, b at 30 and a at 40, the output is at 100.
        const double ur = zr / zm, ui = zi / zm;
        y[k][0] = static_cast<float>(a[k][0] * ur - a[k][1] * ui);
        y[k][1] = static_cast<float>(a[k][0] * ui + a[k][1] * ur);
    }
    p->first = false;
    // Must come before the inverse transform, which by default overwrites its input.
    std::memcpy(prev, y, sizeof(fftwf_complex) * static_cast<std::size_t>(bins));
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(p->inverse), y, p->grain);
    // Hann analysis and synthesis windows overlapping by four sum to 1.5; the transforms are unscaled.
    const float scale = static_cast<float>(1.0 / (1.5 * p->size));
    // The regions overlap, hence memmove. With 2048 points and a hop of 512, 1536 samples move
    // down and the last 512 are cleared for the new grain.
    std::memmove(p->ola, p->ola + p->hop, sizeof(float) * static_cast<std::size_t>(p->size - p->hop));
    std::memset(p->ola + p->size - p->hop, 0, sizeof(float) * static_cast<std::size_t>(p->hop));
    for (int i = 0; i < p->size; ++i) p->ola[i] += sp_flush(p->grain[i] * p->window[i] * scale);
}
}  // namespace

int sp_mincer_create(sp_mincer** p) { return sp_module_create(p); }

int sp_mincer_destroy(sp_mincer** p) {
    if (p && *p) release(*p);
    return sp_module_destroy(p);
}

int sp_mincer_init(sp_data*, sp_mincer* p, sp_ftbl* ft, int wtsize) {
    // Leaves `size` at 0, so a refused window length below ends in silence instead of the earlier
    // setup.
    release(p);
    p->time = 0.0f;
    p->amp = 1.0f;
    p->pitch = 1.0f;
    p->ft = ft;
    p->outPos = 0;
    p->first = true;
    if (wtsize < 16 || wtsize > (1 << 20)) return SP_NOT_OK;
    // A `wtsize` of 1000 gives 1024; 1024 stays as it is.
    int n = 16;
    while (n < wtsize) n <<= 1;
    const auto bins = static_cast<std::size_t>(n / 2 + 1);
    p->window = fftwf_alloc_real(static_cast<std::size_t>(n));
    p->grain = fftwf_alloc_real(static_cast<std::size_t>(n));
    p->ola = fftwf_alloc_real(static_cast<std::size_t>(n));
    p->current = fftwf_alloc_complex(bins);
    p->earlier = fftwf_alloc_complex(bins);
    p->previous = fftwf_alloc_complex(bins);
    p->output = fftwf_alloc_complex(bins);
    // Divided by n, not n - 1: this periodic form is what makes the overlapped squares sum to a
    // constant.
    for (int i = 0; i < n; ++i) p->window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * SP_PI * i / n));
    std::memset(p->ola, 0, sizeof(float) * static_cast<std::size_t>(n));
    std::memset(p->previous, 0, sizeof(fftwf_complex) * bins);
    {
        std::lock_guard lock(FFTWPlannerLock());
        // FFTW_ESTIMATE plans without running transforms, so the arrays keep their contents.
        p->forward = fftwf_plan_dft_r2c_1d(n, p->grain, spectrum(p->current), FFTW_ESTIMATE);
        p->inverse = fftwf_plan_dft_c2r_1d(n, spectrum(p->output), p->grain, FFTW_ESTIMATE);
    }
    // Set last, once all that compute relies on is in place.
    p->size = n;
    p->hop = n / 4;
    return SP_OK;
}

int sp_mincer_compute(sp_data* sp, sp_mincer* p, SPFLOAT*, SPFLOAT* out) {
    if (p->size == 0 || !p->ft || p->ft->size == 0 || !p->ft->tbl) {
        *out = 0.0f;
        return SP_OK;
    }
    if (p->outPos == 0) nextFrame(sp, p);
    *out = p->amp * p->ola[p->outPos];
    if (++p->outPos == p->hop) p->outPos = 0;
    return SP_OK;
}
