#pragma once
// Building blocks of the kit's delay, reverb and modulation modules, on top of the filter
// blocks: a float denormal flush, a power-of-two delay line, a reverb loop and one-pole
// coefficients. Everything allocates only in `alloc`.
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/audiotoolbox/PositiveZeros.hpp"
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_filter_util.hpp"

constexpr double SP_TWOPI = 2.0 * SP_PI;

// The float twin of sp_flush: recursive float states that decay toward zero are flushed well
// above the denormal range, so a module that falls silent never drops into slow subnormal
// arithmetic (tests run without FTZ/DAZ).
inline SPFLOAT sp_flush(SPFLOAT x) { return std::fabs(x) < 1e-20f ? 0.0f : x; }

template <typename T>
inline T sp_clamp(T x, T lo, T hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

// Delay length in samples for `seconds` at `sr`: at least one sample, and at most a minute (far
// beyond any loop the kernels ask for; it keeps a wild value from exhausting memory).
inline std::size_t sp_delay_samples(double seconds, int sr) {
    double n = std::isfinite(seconds) ? std::round(seconds * sr) : 1.0;
    return static_cast<std::size_t>(sp_clamp(n, 1.0, 60.0 * sr));
}

// Circular delay memory. `read(d)` returns the sample written d writes ago (d = 1 is the latest),
// so "y = read(D); write(x + g * y)" is a loop of D samples.
struct sp_delay_line {
    std::vector<SPFLOAT> buf;
    std::size_t mask = 0;
    std::size_t w = 0;

    // Room for delays up to `maxDelay` samples (plus interpolation neighbours).
    void alloc(std::size_t maxDelay) {
        std::size_t n = 4;
        while (n < maxDelay + 4) n <<= 1;
        buf.assign(n, 0.0f);
        mask = n - 1;
        w = 0;
    }
    void clear() {
        for (auto& v : buf) v = 0.0f;
        w = 0;
    }
    // Largest delay `read_linear` accepts.
    double max_delay() const { return buf.empty() ? 0.0 : static_cast<double>(mask - 2); }
    void write(SPFLOAT x) {
        buf[w] = x;
        w = (w + 1) & mask;
    }
    SPFLOAT read(std::size_t d) const { return buf[(w - d) & mask]; }
    // Fractional delay (linear interpolation, which never gains: safe inside feedback loops).
    // d is clamped to [1, max_delay()].
    SPFLOAT read_linear(double d) const { return read_linear_in_range(static_cast<SPFLOAT>(sp_clamp(d, 1.0, max_delay()))); }
    // The same for a delay the caller keeps within [1, max_delay()] (hot loops).
    SPFLOAT read_linear_in_range(SPFLOAT d) const {
        auto i = static_cast<std::size_t>(static_cast<int>(d));  // via int: one instruction
        SPFLOAT f = d - static_cast<SPFLOAT>(i);
        SPFLOAT a = read(i);
        SPFLOAT b = read(i + 1);
        return a + f * (b - a);
    }
};

// A recirculating loop of fixed length whose gain gives a 60 dB fall in a reverb time (comb and
// all-pass). The gain is kept below 1 and is 0 for a time of 0 or less, so no time can make the
// loop grow.
struct sp_reverb_loop {
    sp_delay_line line;
    std::size_t loop = 1;  // samples
    double seconds = 0.1;  // the loop's real length
    SPFLOAT revSeen = -1.0f;
    SPFLOAT gain = 0.0f;

    // Returns the loop's length in seconds.
    SPFLOAT alloc(double looptime, int sr) {
        loop = sp_delay_samples(looptime, sr);
        seconds = static_cast<double>(loop) / sr;
        revSeen = -1.0f;
        line.alloc(loop);
        return static_cast<SPFLOAT>(seconds);
    }
    SPFLOAT gain_for(SPFLOAT revtime) {
        if (revtime != revSeen) {
            revSeen = revtime;
            gain = revtime > 0.0f ? static_cast<SPFLOAT>(std::fmin(std::exp(std::log(0.001) * seconds / revtime), 0.99995))
                                  : 0.0f;
        }
        return gain;
    }
};

// Pole of a one-pole low-pass whose -3 dB point is at `freq` (the classic "tone" design); valid
// for any positive frequency, including above Nyquist.
inline double sp_onepole_coef(double freq, double sr) {
    double b = 2.0 - std::cos(SP_TWOPI * freq / sr);
    return b - std::sqrt(b * b - 1.0);
}

// A uniform value in [0, 1) from the context's generator.
inline double sp_uniform(sp_data* sp) { return static_cast<double>(sp_rand(sp)) / 4294967296.0; }

// A phase brought back into [0, 1).
inline double sp_wrap_phase(double x) {
    x -= std::floor(x);
    return x >= 1.0 ? 0.0 : x;
}

// Modules at rest skip the arithmetic of silent frames (it would give the same zeros); tests turn
// this off to compare with the full computation.
inline bool sp_skip_at_rest = true;

// How many frames from the start of a stereo run are silent for a module that takes a value that
// is not finite as zero.
inline std::size_t sp_silent_frames(const SPFLOAT* l, const SPFLOAT* r, std::size_t n) {
    const auto audible = [](SPFLOAT x) { return std::isfinite(x) && x != 0.0f; };
    if (!sp_skip_at_rest) return 0;
    // The common silence, positive zeros throughout, four values at a time.
    if (positive_zeros::all(l, n) && positive_zeros::all(r, n)) return n;
    std::size_t k = 0;
    while (k < n && !audible(l[k]) && !audible(r[k])) ++k;
    return k;
}
