#pragma once
// Renders a generator module into a signal, counting allocations: render(sp, m, sp_x_compute, n)
// for modules with an unused input, and the trigger form for struck ones (trigger on frame 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace spm {

template <class M>
Signal render(sp_data* sp, M* m, int (*compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*), std::size_t n,
              bool struck = false) {
    Signal out(n);
    AllocationCounter counter;
    for (std::size_t i = 0; i < n; ++i) {
        SPFLOAT trig = struck && i == 0 ? 1.0f : 0.0f;
        compute(sp, m, &trig, &out[i]);
    }
    EXPECT_EQ(counter.count(), 0u) << "compute allocates";
    return out;
}

// Power of a signal between two frequencies (rectangular window over the whole span).
inline double bandPower(const Signal& s, double sr, double lo, double hi) {
    std::size_t nfft = 0;
    auto mag = spectrum(s, 0, s.size(), nfft, true);
    double p = 0;
    for (std::size_t k = 0; k < mag.size(); ++k) {
        const double f = double(k) * sr / double(nfft);
        if (f >= lo && f < hi) p += mag[k] * mag[k];
    }
    return p;
}

}  // namespace spm

namespace spm {

// The fundamental of a periodic signal from its normalised autocorrelation over [from, from + len):
// the shortest lag between minHz and maxHz whose peak comes within 10 % of the strongest.
inline double fundamental(const Signal& s, double sr, std::size_t from, std::size_t len, double minHz = 50,
                          double maxHz = 2000) {
    const auto lo = static_cast<std::size_t>(sr / maxHz), hi = static_cast<std::size_t>(sr / minHz);
    std::vector<double> r(hi + 2, 0.0);
    double energy = 0;
    for (std::size_t i = from; i < from + len && i < s.size(); ++i) energy += double(s[i]) * s[i];
    if (energy <= 0) return 0;
    for (std::size_t lag = lo; lag <= hi + 1; ++lag) {
        double acc = 0;
        for (std::size_t i = from; i < from + len && i + lag < s.size(); ++i) acc += double(s[i]) * s[i + lag];
        r[lag] = acc / energy;
    }
    double best = 0;
    for (std::size_t lag = lo + 1; lag <= hi; ++lag) best = std::max(best, r[lag]);
    for (std::size_t lag = lo + 1; lag <= hi; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double d = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
            return sr / (double(lag) + d);
        }
    return 0;
}

}  // namespace spm
