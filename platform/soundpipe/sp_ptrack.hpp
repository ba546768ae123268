#pragma once
// Pitch tracker: every `hopsize` samples it analyses the last 2 × hopsize samples (4-term
// Blackman-Harris window, FFT zero-padded to twice that length, on FFTW), keeps the `peaks`
// strongest spectral peaks within 60 dB of the strongest (frequencies refined by parabolic
// interpolation of the log magnitude), and takes as the pitch the candidate fundamental (a strong
// peak or one of its first six subharmonics, 30 Hz or more) whose harmonics best explain the
// peaks: matched peaks add their relative magnitude, harmonics missing below the highest peak
// take 0.3 each. The pitch is then averaged from the matched peaks (frequency ÷ harmonic number).
// Amplitude: the RMS of the latest hop of input (a sine of amplitude A reads A / sqrt(2)).
// Both outputs hold their value between hops and start at 0; a hop that is silent (RMS below
// 1e-5) or has no peak keeps the previous pitch.
// Ranges, decided here: hopsize is clamped to 32 … 65536 and peaks to 1 … 100 by sp_ptrack_init,
// which makes every buffer and the plan (under the FFTW planner lock); compute allocates nothing.
#include <cstdint>

#include "platform/soundpipe/sp_base.hpp"

struct sp_ptrack_peak {
    float freq = 0, mag = 0;
};

struct sp_ptrack {
    // Effective settings after sp_ptrack_init.
    std::uint32_t hopsize = 0, peaks = 0;
    // Internal state.
    int sr = 44100;
    std::uint32_t winsize = 0, fftsize = 0;
    float* ring = nullptr;      // the last winsize samples
    float* window = nullptr;    // winsize points
    float* fftin = nullptr;     // fftsize points
    void* spectrum = nullptr;   // fftsize / 2 + 1 bins
    float* mags = nullptr;      // fftsize / 2 + 1 magnitudes
    sp_ptrack_peak* found = nullptr;  // `peaks` entries, strongest first
    void* plan = nullptr;
    std::uint32_t pos = 0, count = 0;
    double hopsum = 0;
    SPFLOAT freq = 0, amp = 0;
};

int sp_ptrack_create(sp_ptrack** p);
int sp_ptrack_destroy(sp_ptrack** p);
int sp_ptrack_init(sp_data* sp, sp_ptrack* p, std::uint32_t ihopsize, std::uint32_t ipeaks);
int sp_ptrack_compute(sp_data* sp, sp_ptrack* p, SPFLOAT* in, SPFLOAT* freq, SPFLOAT* amp);
