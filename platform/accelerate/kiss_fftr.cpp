/*
 * Runs real transforms in either direction through FFTW, each configuration owning one plan and
 * the two buffers it was planned on. Callers' arrays are copied in before the plan runs and copied
 * out after it, so they need no special alignment. Making and freeing take the planner lock;
 * transforming does not.
 */
#include "platform/accelerate/kiss_fftr.hpp"
#include "platform/accelerate/FFTWPlanner.hpp"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

// The plan is tied to these buffers, so one configuration serves one transform at a time.
struct kiss_fftr_state {
    int nfft = 0;
    bool inverse = false;
    float* real = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan plan = nullptr;
};


kiss_fftr_cfg kiss_fftr_alloc(int nfft, int inverse_fft, void* mem, std::size_t* lenmem) {
    if (lenmem) *lenmem = 0;
    // Odd lengths are refused because the last of the nfft/2 + 1 bins is taken as Nyquist: 1024
    // gives 513 bins, 0 to 512.
    if (mem != nullptr || nfft < 2 || nfft % 2 != 0) return nullptr;
    auto* s = new kiss_fftr_state;
    s->nfft = nfft;
    s->inverse = inverse_fft != 0;
    std::lock_guard<std::mutex> lock(FFTWPlannerLock());
    s->real = fftwf_alloc_real(static_cast<std::size_t>(nfft));
    s->bins = fftwf_alloc_complex(static_cast<std::size_t>(nfft / 2 + 1));
    if (s->real && s->bins) {
        s->plan = s->inverse ? fftwf_plan_dft_c2r_1d(nfft, s->bins, s->real, FFTW_ESTIMATE)
                             : fftwf_plan_dft_r2c_1d(nfft, s->real, s->bins, FFTW_ESTIMATE);
    }
    // Also reached when a buffer could not be allocated, since the plan then stays null.
    if (!s->plan) {
        fftwf_free(s->real);
        fftwf_free(s->bins);
        delete s;
        return nullptr;
    }
    return s;
}

void kiss_fftr_free(kiss_fftr_cfg cfg) {
    if (!cfg) return;
    {
        std::lock_guard<std::mutex> lock(FFTWPlannerLock());
        fftwf_destroy_plan(cfg->plan);
        fftwf_free(cfg->real);
        fftwf_free(cfg->bins);
    }
    delete cfg;
}

void kiss_fftr(kiss_fftr_cfg cfg, const kiss_fft_scalar* timedata, kiss_fft_cpx* freqdata) {
    if (!cfg || !timedata || !freqdata) return;
    const int bins = cfg->nfft / 2 + 1;
    // An inverse configuration yields zeros here, so the caller never reads stale bins.
    if (cfg->inverse) {
        std::fill(freqdata, freqdata + bins, kiss_fft_cpx{0.0f, 0.0f});
        return;
    }
    std::copy(timedata, timedata + cfg->nfft, cfg->real);
    fftwf_execute(cfg->plan);
    for (int k = 0; k < bins; ++k) freqdata[k] = {cfg->bins[k][0], cfg->bins[k][1]};
}

void kiss_fftri(kiss_fftr_cfg cfg, const kiss_fft_cpx* freqdata, kiss_fft_scalar* timedata) {
    if (!cfg || !freqdata || !timedata) return;
    if (!cfg->inverse) {
        std::fill(timedata, timedata + cfg->nfft, 0.0f);
        return;
    }
    const int bins = cfg->nfft / 2 + 1;
    for (int k = 0; k < bins; ++k) {
        cfg->bins[k][0] = freqdata[k].r;
        cfg->bins[k][1] = freqdata[k].i;
    }
    fftwf_execute(cfg->plan);  // c2r overwrites its input, which is our own copy
    std::copy(cfg->real, cfg->real + cfg->nfft, timedata);
}
