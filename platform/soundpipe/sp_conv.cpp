#include "platform/soundpipe/sp_conv.hpp"

#include <fftw3.h>

#include "platform/accelerate/FFTWPlanner.hpp"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {
void release(sp_conv* c) {
    {
        std::lock_guard<std::mutex> lock(FFTWPlannerLock());
        if (c->forward) fftwf_destroy_plan(static_cast<fftwf_plan>(c->forward));
        if (c->inverse) fftwf_destroy_plan(static_cast<fftwf_plan>(c->inverse));
    }
    fftwf_free(c->window);
    fftwf_free(c->spectrumIn);
    fftwf_free(c->irSpectra);
    fftwf_free(c->fdl);
    fftwf_free(c->acc);
    fftwf_free(c->outBlock);
    *c = sp_conv{};
}

fftwf_complex* cplx(void* p) { return static_cast<fftwf_complex*>(p); }

void processBlock(sp_conv* c) {
    const std::size_t P = c->part, bins = P + 1;
    std::memcpy(c->spectrumIn, c->window, 2 * P * sizeof(float));
    c->fdlHead = (c->fdlHead + 1) % c->parts;
    fftwf_complex* newest = cplx(c->fdl) + c->fdlHead * c->stride;
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(c->forward), c->spectrumIn, newest);

    fftwf_complex* acc = cplx(c->acc);
    std::memset(acc, 0, bins * sizeof(fftwf_complex));
    for (std::size_t k = 0; k < c->parts; ++k) {
        const fftwf_complex* x = cplx(c->fdl) + ((c->fdlHead + c->parts - k) % c->parts) * c->stride;
        const fftwf_complex* h = cplx(c->irSpectra) + k * c->stride;
        for (std::size_t b = 0; b < bins; ++b) {
            acc[b][0] += x[b][0] * h[b][0] - x[b][1] * h[b][1];
            acc[b][1] += x[b][0] * h[b][1] + x[b][1] * h[b][0];
        }
    }
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(c->inverse), acc, c->spectrumIn);
    // Overlap-save: the second half is the valid part; FFTW's transforms are unscaled.
    const float scale = 1.0f / static_cast<float>(2 * P);
    for (std::size_t i = 0; i < P; ++i) c->outBlock[i] = c->spectrumIn[P + i] * scale;
    // Slide the input window by one block.
    std::memmove(c->window, c->window + P, P * sizeof(float));
}
}  // namespace

int sp_conv_create(sp_conv** c) {
    *c = new sp_conv;
    return SP_OK;
}

int sp_conv_destroy(sp_conv** c) {
    if (!c || !*c) return SP_NOT_OK;
    release(*c);
    delete *c;
    *c = nullptr;
    return SP_OK;
}

int sp_conv_init(sp_data*, sp_conv* c, sp_ftbl* ft, SPFLOAT iPartLen) {
    release(c);
    std::size_t P = 8;
    const double want = std::isfinite(iPartLen) ? iPartLen : 2048.0;
    while (P < want && P < 65536) P <<= 1;
    const std::size_t irLen = ft && ft->tbl ? ft->size : 0;
    c->part = P;
    c->parts = irLen == 0 ? 0 : (irLen + P - 1) / P;
    const std::size_t bins = P + 1, slots = c->parts > 0 ? c->parts : 1;
    // The transforms run on every slot through FFTW's new-array interface, which needs the
    // alignment the plan was made with: slots start on 64-byte boundaries.
    c->stride = (bins + 7) & ~std::size_t(7);
    c->window = fftwf_alloc_real(2 * P);
    c->spectrumIn = fftwf_alloc_real(2 * P);
    c->outBlock = fftwf_alloc_real(P);
    c->irSpectra = fftwf_alloc_complex(slots * c->stride);
    c->fdl = fftwf_alloc_complex(slots * c->stride);
    c->acc = fftwf_alloc_complex(bins);
    std::memset(c->window, 0, 2 * P * sizeof(float));
    std::memset(c->outBlock, 0, P * sizeof(float));
    std::memset(c->fdl, 0, slots * c->stride * sizeof(fftwf_complex));
    {
        std::lock_guard<std::mutex> lock(FFTWPlannerLock());
        c->forward = fftwf_plan_dft_r2c_1d(static_cast<int>(2 * P), c->spectrumIn, cplx(c->fdl), FFTW_ESTIMATE);
        c->inverse = fftwf_plan_dft_c2r_1d(static_cast<int>(2 * P), cplx(c->acc), c->spectrumIn, FFTW_ESTIMATE);
    }
    // Each partition, zero-padded to 2P, transformed once.
    for (std::size_t k = 0; k < c->parts; ++k) {
        std::memset(c->spectrumIn, 0, 2 * P * sizeof(float));
        const std::size_t n = std::min(P, irLen - k * P);
        std::memcpy(c->spectrumIn, ft->tbl + k * P, n * sizeof(float));
        fftwf_execute_dft_r2c(static_cast<fftwf_plan>(c->forward), c->spectrumIn, cplx(c->irSpectra) + k * c->stride);
    }
    return SP_OK;
}

int sp_conv_compute(sp_data*, sp_conv* c, SPFLOAT* in, SPFLOAT* out) {
    if (c->parts == 0) {
        *out = 0.0f;
        return SP_OK;
    }
    *out = c->outBlock[c->pos];
    c->window[c->part + c->pos] = std::isfinite(*in) ? *in : 0.0f;
    if (++c->pos == c->part) {
        c->pos = 0;
        processBlock(c);
    }
    return SP_OK;
}
