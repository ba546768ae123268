#pragma once
// What a listener would measure on a rendered signal: level, frequency, decay time.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/soundpipe/sp_base.hpp"

namespace spm {

// A kit context at a given rate for the length of a test.
struct Context {
    sp_data* sp = nullptr;
    explicit Context(int sr = 44100) {
        sp_create(&sp);
        sp->sr = sr;
        sp->nchan = 2;
    }
    ~Context() { sp_destroy(&sp); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    operator sp_data*() const { return sp; }
};

using Signal = std::vector<float>;

inline Signal sine(double freq, double sr, std::size_t n, double amp = 1.0) {
    Signal s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<float>(amp * std::sin(2.0 * M_PI * freq * i / sr));
    return s;
}

inline double rms(const Signal& s, std::size_t from = 0, std::size_t to = 0) {
    if (to == 0 || to > s.size()) to = s.size();
    double acc = 0;
    for (std::size_t i = from; i < to; ++i) acc += double(s[i]) * s[i];
    return to > from ? std::sqrt(acc / double(to - from)) : 0.0;
}

inline double peak(const Signal& s, std::size_t from = 0, std::size_t to = 0) {
    if (to == 0 || to > s.size()) to = s.size();
    double p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, double(std::fabs(s[i])));
    return p;
}

inline bool finite(const Signal& s) {
    return std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); });
}

inline double db(double ratio) { return 20.0 * std::log10(ratio); }

// Amplitude of the component at `freq` (single-bin DFT over the whole span).
inline double amplitudeAt(const Signal& s, double freq, double sr, std::size_t from = 0, std::size_t to = 0) {
    if (to == 0 || to > s.size()) to = s.size();
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        double ph = 2.0 * M_PI * freq * double(i) / sr;
        re += s[i] * std::cos(ph);
        im += s[i] * std::sin(ph);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(to - from);
}

// Magnitude spectrum of a span (Hann-windowed unless `rectangular`), zero-padded to a power of two.
inline std::vector<double> spectrum(const Signal& s, std::size_t from, std::size_t len, std::size_t& nfft,
                                    bool rectangular = false) {
    nfft = 1;
    while (nfft < len * 4) nfft <<= 1;
    std::vector<float> in(nfft, 0.0f);
    for (std::size_t i = 0; i < len && from + i < s.size(); ++i) {
        double w = rectangular ? 1.0 : 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(len - 1));
        in[i] = static_cast<float>(s[from + i] * w);
    }
    std::vector<fftwf_complex> out(nfft / 2 + 1);
    fftwf_plan p = fftwf_plan_dft_r2c_1d(int(nfft), in.data(), out.data(), FFTW_ESTIMATE);
    fftwf_execute(p);
    fftwf_destroy_plan(p);
    std::vector<double> mag(nfft / 2 + 1);
    for (std::size_t k = 0; k < mag.size(); ++k) mag[k] = std::hypot(out[k][0], out[k][1]);
    return mag;
}

// Frequency of the strongest spectral peak (parabolic interpolation between bins).
inline double peakFrequency(const Signal& s, double sr, std::size_t from = 0, std::size_t len = 0) {
    if (len == 0) len = s.size() - from;
    std::size_t nfft = 0;
    auto mag = spectrum(s, from, len, nfft);
    std::size_t k = 1;
    for (std::size_t i = 1; i + 1 < mag.size(); ++i)
        if (mag[i] > mag[k]) k = i;
    double a = std::log(mag[k - 1] + 1e-30), b = std::log(mag[k] + 1e-30), c = std::log(mag[k + 1] + 1e-30);
    double d = 0.5 * (a - c) / (a - 2 * b + c);
    return (double(k) + d) * sr / double(nfft);
}

// Frequency from upward zero crossings, for clean periodic signals.
inline double zeroCrossingFrequency(const Signal& s, double sr, std::size_t from = 0) {
    double first = -1, last = -1;
    int count = 0;
    for (std::size_t i = from + 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            double t = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = t; else ++count;
            last = t;
        }
    }
    return count > 0 ? sr * count / (last - first) : 0.0;
}

// Reverberation time from an impulse response: Schroeder backward integration, line fitted
// between -5 and -25 dB and extrapolated to -60 dB.
inline double rt60(const Signal& ir, double sr) {
    std::vector<double> e(ir.size() + 1, 0.0);
    for (std::size_t i = ir.size(); i-- > 0;) e[i] = e[i + 1] + double(ir[i]) * ir[i];
    if (e[0] <= 0) return 0;
    std::size_t i5 = 0, i25 = 0;
    for (std::size_t i = 0; i < ir.size(); ++i) {
        double l = 10.0 * std::log10(e[i] / e[0] + 1e-300);
        if (i5 == 0 && l <= -5) i5 = i;
        if (l <= -25) { i25 = i; break; }
    }
    if (i25 <= i5) return double(ir.size()) / sr * 3.0;  // did not decay enough: at least this long
    return 3.0 * double(i25 - i5) / sr;
}

}  // namespace spm
