#pragma once
// Offline measurements of the kit's mono filter modules: steady-state gain at a frequency,
// self-oscillation, and a stability sweep over extreme field values.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/testing/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

// One module instance on its own context, driven sample by sample.
template <class M, int (*Create)(M**), int (*Init)(sp_data*, M*),
          int (*Compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*), int (*Destroy)(M**)>
class SpFilter {
public:
    using Module = M;
    explicit SpFilter(int sr = 44100) {
        sp_create(&sp_);
        sp_->sr = sr;
        Create(&m_);
        Init(sp_, m_);
    }
    ~SpFilter() {
        Destroy(&m_);
        sp_destroy(&sp_);
    }
    SpFilter(const SpFilter&) = delete;
    SpFilter& operator=(const SpFilter&) = delete;

    M* operator->() { return m_; }
    M& module() { return *m_; }
    int sr() const { return sp_->sr; }
    float tick(float x) {
        SPFLOAT out = 0;
        Compute(sp_, m_, &x, &out);
        return out;
    }

private:
    sp_data* sp_ = nullptr;
    M* m_ = nullptr;
};

// Deterministic white noise in [-1, 1).
struct SpTestNoise {
    std::uint32_t s = 12345;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 23) - 1.0f;
    }
};

inline double spDb(double gain) { return 20.0 * std::log10(gain); }

// Steady-state gain in dB at `hz`: a sine of amplitude `amp` settles for `settle` seconds, then
// the output's component at `hz` is taken over a whole number of periods.
template <class F>
double spGainDb(F& f, double hz, double amp = 0.1, double settle = 1.0) {
    const double sr = f.sr();
    const double w = 2.0 * std::numbers::pi * hz / sr;
    long n = 0;
    auto in = [&] { return float(amp * std::sin(w * double(n++))); };
    for (long i = 0; i < long(settle * sr); ++i) f.tick(in());
    const double periods = std::max(1.0, std::round(0.5 * hz));
    const long count = std::lround(periods * sr / hz);
    std::complex<double> acc = 0;
    for (long i = 0; i < count; ++i) {
        const double phase = w * double(n);
        acc += double(f.tick(in())) * std::complex<double>(std::cos(phase), -std::sin(phase));
    }
    return spDb(2.0 * std::abs(acc) / double(count) / amp);
}

// Rising zero crossings per second, peak level and extremes of the output over `seconds`, fed
// silence.
struct SpRinging {
    double hz = 0, peak = 0, high = 0, low = 0;
};
template <class F>
SpRinging spRing(F& f, double seconds) {
    SpRinging r;
    const long count = long(seconds * f.sr());
    float prev = f.tick(0.0f);
    long crossings = 0, first = -1, last = -1;
    for (long i = 1; i < count; ++i) {
        const float y = f.tick(0.0f);
        r.high = std::max(r.high, double(y));
        r.low = std::min(r.low, double(y));
        r.peak = std::max(r.high, -r.low);
        if (prev < 0.0f && y >= 0.0f) {
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
        prev = y;
    }
    if (crossings > 1) r.hz = double(crossings - 1) * f.sr() / double(last - first);
    return r;
}

// A full-scale sine at `hz` after half a second: the level of its third harmonic against the
// fundamental in dB, and the fundamental's amplitude.
template <class F>
std::pair<double, double> spThirdHarmonic(F& f, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / f.sr();
    const long half = f.sr() / 2;
    std::complex<double> h1 = 0, h3 = 0;
    for (long n = 0; n < 2 * half; ++n) {
        const double y = f.tick(float(std::sin(w * double(n))));
        if (n < half) continue;
        h1 += y * std::polar(1.0, -w * double(n));
        h3 += y * std::polar(1.0, -3.0 * w * double(n));
    }
    return {spDb(std::abs(h3) / std::abs(h1)), 2.0 * std::abs(h1) / double(half)};
}

template <class M>
using SpAxes = std::vector<std::pair<SPFLOAT M::*, std::vector<float>>>;

// Every combination of the axes' values: a fresh instance hit by an impulse, full-scale noise on
// a DC offset and silence must stay finite, below `limit`, never subnormal and never allocate.
// Then one instance hops through all combinations every 32 samples under noise.
template <class F>
void spExpectStable(const SpAxes<typename F::Module>& axes, double limit = 1e6) {
    std::vector<std::size_t> idx(axes.size(), 0);
    auto apply = [&](F& f) {
        for (std::size_t a = 0; a < axes.size(); ++a) f.module().*(axes[a].first) = axes[a].second[idx[a]];
    };
    auto advance = [&] {
        for (std::size_t a = 0; a < axes.size(); ++a) {
            if (++idx[a] < axes[a].second.size()) return true;
            idx[a] = 0;
        }
        return false;
    };
    auto label = [&] {
        std::string s;
        for (std::size_t a = 0; a < axes.size(); ++a) s += std::to_string(axes[a].second[idx[a]]) + " ";
        return s;
    };
    auto check = [&](float y, long i) {
        if (!std::isfinite(y) || std::fabs(y) >= limit || std::fpclassify(y) == FP_SUBNORMAL) {
            ADD_FAILURE() << "output " << y << " at sample " << i << " for fields " << label();
            return false;
        }
        return true;
    };
    SpTestNoise noise;
    do {
        F f;
        apply(f);
        AllocationCounter allocations;
        bool ok = check(f.tick(1.0f), 0);
        for (long i = 1; ok && i < 6144; ++i) ok = check(f.tick(i < 4096 ? 0.5f + noise.next() : 0.0f), i);
        EXPECT_EQ(allocations.count(), 0u) << label();
        if (!ok) return;
    } while (advance());

    F f;
    long i = 0;
    do {
        apply(f);
        for (int k = 0; k < 32; ++k, ++i)
            if (!check(f.tick(noise.next()), i)) return;
    } while (advance());
}

// After an impulse a module decays to exact silence without passing through subnormal values.
template <class F>
void spExpectDecaysToZero(F& f, double seconds) {
    f.tick(1.0f);
    const long count = long(seconds * f.sr());
    float y = 1.0f;
    for (long i = 0; i < count; ++i) {
        y = f.tick(0.0f);
        ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL) << "at sample " << i;
    }
    EXPECT_EQ(y, 0.0f);
}
