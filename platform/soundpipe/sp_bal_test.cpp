/*
 * Runs tones and silence through the balancer to check that output level follows the comparator
 * while pitch stays the signal's. Levels are read from the second half, after the mean-square
 * filters have settled.
 */
#include "platform/soundpipe/sp_bal.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
spm::Signal balance(sp_data* sp, const spm::Signal& sig, const spm::Signal& comp) {
    sp_bal* b = nullptr;
    sp_bal_create(&b);
    sp_bal_init(sp, b);
    spm::Signal out(sig.size());
    for (std::size_t i = 0; i < sig.size(); ++i) {
        float s = sig[i], c = comp[i];
        sp_bal_compute(sp, b, &s, &c, &out[i]);
    }
    sp_bal_destroy(&b);
    return out;
}
}  // namespace

TEST(sp_bal, MatchesTheSignalsLevelToTheComparators) {
    spm::Context sp(44100);
    const std::size_t n = 44100;
    struct Case {
        double sigAmp, compAmp;
    };
    for (Case c : {Case{0.8, 0.4}, Case{0.01, 0.5}, Case{0.5, 0.5}}) {
        SCOPED_TRACE(c.sigAmp);
        auto out = balance(sp, spm::sine(440, 44100, n, c.sigAmp), spm::sine(300, 44100, n, c.compAmp));
        // A sine's RMS is its amplitude over sqrt(2), so a 0.4 comparator should give about 0.283;
        // the 3% margin admits ripple in the running mean squares.
        EXPECT_NEAR(spm::rms(out, n / 2), c.compAmp / std::sqrt(2.0), c.compAmp * 0.03);
        EXPECT_NEAR(spm::peakFrequency(out, 44100, n / 2), 440, 2);  // the signal, not the comparator
    }
    spm::Signal silence(n, 0.0f);
    auto quiet = balance(sp, spm::sine(440, 44100, n, 0.5), silence);
    EXPECT_LT(spm::peak(quiet, n / 2), 1e-3);
    auto none = balance(sp, silence, spm::sine(300, 44100, n, 0.5));
    // With a zero signal the output is exactly zero whatever the gain, hence no tolerance.
    EXPECT_EQ(spm::peak(none), 0.0);
}
