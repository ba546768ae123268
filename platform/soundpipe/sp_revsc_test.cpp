/*
 * Checks a stereo reverb through its output: how long its tail lasts, how its low-pass darkens the
 * tail, and whether it stays bounded at full feedback. The first two tests share impulseResponse,
 * which builds a fresh reverb for each call, so no tail leaks from one setting into the next. The
 * last test drives the module directly because it needs a constant input.
 */
#include "platform/soundpipe/sp_revsc.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
constexpr int kRate = 22050;

struct Stereo {
    spm::Signal l, r;
};

// Left-channel impulse, `seconds` long.
Stereo impulseResponse(float feedback, float lpfreq, double seconds) {
    spm::Context sp(kRate);
    sp_revsc* rev = nullptr;
    sp_revsc_create(&rev);
    sp_revsc_init(sp, rev);
    // Set after init, so these values replace whatever init leaves in the fields.
    rev->feedback = feedback;
    rev->lpfreq = lpfreq;
    Stereo out{spm::Signal(std::size_t(seconds * kRate)), spm::Signal(std::size_t(seconds * kRate))};
    for (std::size_t i = 0; i < out.l.size(); ++i) {
        float xl = i == 0 ? 1.0f : 0.0f, xr = 0.0f;
        sp_revsc_compute(sp, rev, &xl, &xr, &out.l[i], &out.r[i]);
    }
    sp_revsc_destroy(&rev);
    return out;
}
}  // namespace

TEST(sp_revsc, DecayTimeGrowsWithFeedback) {
    double previous = 0;
    for (float fb : {0.3f, 0.6f, 0.8f, 0.9f, 0.95f}) {
        SCOPED_TRACE(fb);
        // Ten seconds leaves room for the slowest case: 0.95 loses about 0.45 dB a pass, so 60 dB
        // takes about 135 passes, or 9.2 s.
        auto ir = impulseResponse(fb, 10000, 10);
        double t = spm::rt60(ir.l, kRate);
        // A pass is about 68 ms on average and loses 20 log10(fb) dB.
        double expected = 60.0 / (-20.0 * std::log10(fb)) * 0.068;
        EXPECT_NEAR(t, expected, expected * 0.35);
        EXPECT_GT(t, previous * 1.2);
        previous = t;
        // The left impulse spreads into the right output.
        if (fb >= 0.8f) {
            EXPECT_GT(spm::rms(ir.r), 0.3 * spm::rms(ir.l));
        }
    }
}

TEST(sp_revsc, LowPassDampsTheTailsHighs) {
    auto bright = impulseResponse(0.9f, 16000, 2);
    auto dark = impulseResponse(0.9f, 500, 2);
    // Skip the first half second, 11025 samples, so that only the tail is compared.
    const std::size_t from = kRate / 2;
    double brightHigh = spm::amplitudeAt(bright.l, 6000, kRate, from) + spm::amplitudeAt(bright.l, 6100, kRate, from);
    double darkHigh = spm::amplitudeAt(dark.l, 6000, kRate, from) + spm::amplitudeAt(dark.l, 6100, kRate, from);
    EXPECT_GT(spm::db(brightHigh / darkHigh), 20.0);
}

TEST(sp_revsc, FullFeedbackWithAnOffsetStaysFinite) {
    spm::Context sp(kRate);
    sp_revsc* rev = nullptr;
    sp_revsc_create(&rev);
    sp_revsc_init(sp, rev);
    rev->feedback = 1.0f;
    rev->lpfreq = 20000.0f;
    float peak = 0;
    for (int i = 0; i < 20 * kRate; ++i) {
        float x = 0.5f, l = 0, r = 0;
        sp_revsc_compute(sp, rev, &x, &x, &l, &r);
        // ASSERT ends the test at the first bad sample instead of reporting up to 441000 of them.
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
        peak = std::fmax(peak, std::fabs(l));
    }
    EXPECT_LT(peak, 2000.0f);
    sp_revsc_destroy(&rev);
}
