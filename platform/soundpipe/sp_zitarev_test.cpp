/*
 * Renders impulses and tones through the reverb and measures decay times, pre-delay, equaliser
 * gain, mix and output level. A helper builds a fresh instance for each render, applies the test's
 * settings after init and returns the left output. Band filters isolate parts of an impulse
 * response so that each band's decay can be timed separately.
 */
#include "platform/soundpipe/sp_zitarev.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
constexpr int kRate = 22050;

spm::Signal renderLeft(const std::function<void(sp_zitarev*)>& set, const spm::Signal& in) {
    spm::Context sp(kRate);
    sp_zitarev* z = nullptr;
    sp_zitarev_create(&z);
    sp_zitarev_init(sp, z);
    set(z);
    spm::Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Both inputs get the same sample, so the odd lines, fed from the right, are excited too
        // and reach the left output through the matrix.
        float xl = in[i], xr = in[i], r = 0;
        sp_zitarev_compute(sp, z, &xl, &xr, &out[i], &r);
    }
    sp_zitarev_destroy(&z);
    return out;
}

spm::Signal impulse(double seconds) {
    spm::Signal s(std::size_t(seconds * kRate), 0.0f);
    s[0] = 1;
    return s;
}

// Fourth-order band limits (cascaded one-poles), for band decay times.
spm::Signal lowBand(spm::Signal s, double freq) {
    double p = std::exp(-2 * M_PI * freq / kRate);
    for (int pass = 0; pass < 4; ++pass) {
        double y = 0;
        // The assignment inside updates the filter state y and writes it back as the sample; each
        // pass starts from silence on the previous pass's result.
        for (auto& v : s) v = float(y = (1 - p) * v + p * y);
    }
    return s;
}
spm::Signal highBand(spm::Signal s, double freq) {
    double p = std::exp(-2 * M_PI * freq / kRate);
    for (int pass = 0; pass < 4; ++pass) {
        double y = 0;
        for (auto& v : s) {
            y = (1 - p) * v + p * y;
            // Subtracting the low-passed value leaves the highs; v still holds the input here, so
            // the state must be updated first.
            v = float(v - y);
        }
    }
    return s;
}
}  // namespace

TEST(sp_zitarev, MidBandDecayFollowsItsReverbTime) {
    for (float t60 : {1.0f, 3.0f}) {
        SCOPED_TRACE(t60);
        auto ir = renderLeft([&](sp_zitarev* z) {
            // Equal times for both bands take the crossover out of the result, and 20000 Hz is
            // above half the sample rate, so damping is held at 11025 Hz and barely touches the
            // middle.
            z->rt60_low = z->rt60_mid = t60;
            z->hf_damping = 20000;
            z->in_delay = 0;
        }, impulse(3 * t60));
        EXPECT_NEAR(spm::rt60(ir, kRate), t60, 0.3 * t60);
    }
}

TEST(sp_zitarev, LowBandDecaysByItsOwnTimeAndHighsAreDamped) {
    auto ir = renderLeft([](sp_zitarev* z) {
        z->rt60_low = 4;
        z->rt60_mid = 1;
        z->lf_x = 200;
        z->hf_damping = 3000;
    }, impulse(8));
    double low = spm::rt60(lowBand(ir, 50), kRate);
    double mid = spm::rt60(highBand(lowBand(ir, 2000), 1000), kRate);
    double high = spm::rt60(highBand(ir, 6000), kRate);
    // The set times differ by a factor of 4; asking for 2.5 leaves room for the gentle band
    // filters and crossover.
    EXPECT_GT(low, 2.5 * mid);
    EXPECT_LT(high, 0.8 * mid);
}

TEST(sp_zitarev, PreDelayEqualiserAndMix) {
    // Nothing arrives before the pre-delay (plus the shortest line).
    auto ir = renderLeft([](sp_zitarev* z) { z->in_delay = 100; }, impulse(0.5));
    // Exact zero is possible because the default mix of 1 removes the dry impulse; 0.1 s is 2205
    // samples.
    EXPECT_EQ(spm::peak(ir, 0, std::size_t(0.1 * kRate)), 0.0);
    EXPECT_GT(spm::peak(ir), 0.0);

    // The equaliser acts on the wet signal by its level in dB.
    auto tone = spm::sine(1500, kRate, kRate * 3, 0.3);
    auto flat = renderLeft([](sp_zitarev*) {}, tone);
    auto boosted = renderLeft([](sp_zitarev* z) { z->eq2_level = 10; }, tone);
    auto cut = renderLeft([](sp_zitarev* z) { z->eq1_freq = 1500; z->eq1_level = -100; }, tone);
    // Only the last of the three seconds is measured, after the reverb has built up to a steady
    // level.
    const std::size_t from = kRate * 2;
    double ref = spm::amplitudeAt(flat, 1500, kRate, from);
    EXPECT_NEAR(spm::db(spm::amplitudeAt(boosted, 1500, kRate, from) / ref), 10.0, 1.0);
    EXPECT_LT(spm::db(spm::amplitudeAt(cut, 1500, kRate, from) / ref), -60.0);
    // At default settings the wet level is in the region of the input's.
    EXPECT_NEAR(spm::db(spm::rms(flat, from) / spm::rms(tone, from)), 0.0, 6.0);

    // Mix 0 is the dry input; the output level is in dB.
    EXPECT_EQ(renderLeft([](sp_zitarev* z) { z->mix = 0; }, tone), tone);
    // -6.0206 dB is 10^-0.30103 = 0.5, hence half the input sample.
    auto quieter = renderLeft([](sp_zitarev* z) { z->mix = 0; z->level = -6.0206f; }, tone);
    EXPECT_NEAR(quieter[100], tone[100] * 0.5f, 1e-5);
}
