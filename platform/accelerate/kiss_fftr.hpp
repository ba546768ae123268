#pragma once
// Real FFT of an even length on FFTW (single precision), in the shape the voice engine's wave
// stacks call: a configuration for one direction, a forward transform giving nfft/2 + 1 bins and
// an inverse one. The inverse is unnormalised: a spectrum transformed back gives nfft times the
// signal it came from.
#include <cstddef>

typedef float kiss_fft_scalar;

struct kiss_fft_cpx {
    kiss_fft_scalar r;
    kiss_fft_scalar i;
};

struct kiss_fftr_state;
typedef kiss_fftr_state* kiss_fftr_cfg;

// nfft must be even and at least 2; caller-supplied memory is not supported (mem must be null).
// Answers null when the configuration cannot be made.
kiss_fftr_cfg kiss_fftr_alloc(int nfft, int inverse_fft, void* mem, std::size_t* lenmem);
void kiss_fftr_free(kiss_fftr_cfg cfg);

// Forward (cfg made with inverse_fft 0): nfft real values in, nfft/2 + 1 bins out.
void kiss_fftr(kiss_fftr_cfg cfg, const kiss_fft_scalar* timedata, kiss_fft_cpx* freqdata);
// Inverse (cfg made with inverse_fft 1): nfft/2 + 1 bins in, nfft real values out.
void kiss_fftri(kiss_fftr_cfg cfg, const kiss_fft_cpx* freqdata, kiss_fft_scalar* timedata);
