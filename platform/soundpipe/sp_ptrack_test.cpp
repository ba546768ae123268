/*
 * Feeds synthetic tones to the pitch tracker one sample at a time and checks the pitch and level
 * it last reports. Signals go through track, which builds a fresh context and tracker for each
 * one, so no state passes between readings. The clamping test drives the module directly, because
 * it needs the stored settings and the outputs between hops.
 */
#include "platform/soundpipe/sp_ptrack.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
struct Reading {
    float freq = 0, amp = 0;
};

// Returns the outputs as they stand after the last sample. With 44100 samples and a hop of 4096
// that is the tenth hop's result, made at sample 40960 and held for the remaining 3140.
Reading track(const spm::Signal& s, std::uint32_t hop = 4096, std::uint32_t peaks = 20) {
    spm::Context sp(44100);
    sp_ptrack* p = nullptr;
    sp_ptrack_create(&p);
    sp_ptrack_init(sp, p, hop, peaks);
    Reading r;
    for (float x : s) sp_ptrack_compute(sp, p, &x, &r.freq, &r.amp);
    sp_ptrack_destroy(&p);
    return r;
}

// amps[h] is the level of harmonic h + 1, so a leading 0 leaves out the fundamental: {0, 0.3, 0.3,
// 0.3} on 200 Hz holds only 400, 600 and 800 Hz.
spm::Signal harmonics(double f0, std::vector<double> amps, std::size_t n) {
    spm::Signal s(n, 0.0f);
    for (std::size_t h = 0; h < amps.size(); ++h) {
        auto part = spm::sine(f0 * double(h + 1), 44100, n, amps[h]);
        for (std::size_t i = 0; i < n; ++i) s[i] += part[i];
    }
    return s;
}
}  // namespace

TEST(sp_ptrack, FindsTheFundamentalOfSinesAndHarmonicTones) {
    const std::size_t n = 44100;
    struct Case {
        const char* what;
        spm::Signal signal;
        double pitch;
        std::uint32_t hop;
    };
    const Case cases[] = {
        {"sine 440", spm::sine(440, 44100, n, 0.5), 440, 4096},
        {"sine 82.4", spm::sine(82.4, 44100, n, 0.5), 82.4, 4096},
        {"sine 1000, hop 512", spm::sine(1000, 44100, n, 0.5), 1000, 512},
        {"sine 3520, hop 1024", spm::sine(3520, 44100, n, 0.3), 3520, 1024},
        {"saw-like 220", harmonics(220, {0.5, 0.25, 0.166, 0.125, 0.1, 0.083}, n), 220, 4096},
        {"missing fundamental 200", harmonics(200, {0, 0.3, 0.3, 0.3}, n), 200, 4096},
        {"strong second harmonic 150", harmonics(150, {0.2, 0.6, 0.1}, n), 150, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading r = track(c.signal, c.hop);
        EXPECT_NEAR(r.freq, c.pitch, c.pitch * 0.005);
        EXPECT_NEAR(r.amp, spm::rms(c.signal, n - c.hop), 0.01);
    }
}

TEST(sp_ptrack, AmplitudeFollowsTheLevelAndSilenceKeepsThePitch) {
    const std::size_t n = 22050;
    const Reading quiet = track(spm::sine(440, 44100, n, 0.25));
    const Reading loud = track(spm::sine(440, 44100, n, 0.5));
    EXPECT_NEAR(spm::db(loud.amp / quiet.amp), 6.02, 0.05);
    EXPECT_NEAR(loud.amp, 0.5 / std::sqrt(2.0), 0.005);

    spm::Signal thenSilence = spm::sine(440, 44100, n, 0.5);
    // Appends 22050 zeros. The last full hop covers samples 36864 to 40959, all silent, so the
    // level must be exactly 0.
    thenSilence.resize(2 * n, 0.0f);
    const Reading after = track(thenSilence);
    EXPECT_NEAR(after.freq, 440, 2);
    EXPECT_EQ(after.amp, 0.0f);
    const Reading none = track(spm::Signal(n, 0.0f));
    EXPECT_EQ(none.freq, 0.0f);
    EXPECT_EQ(none.amp, 0.0f);
}

TEST(sp_ptrack, ClampsItsSettingsAndHoldsBetweenHops) {
    spm::Context sp(44100);
    sp_ptrack* p = nullptr;
    sp_ptrack_create(&p);
    for (auto [hop, peaks, wantHop, wantPeaks] :
         {std::tuple{0u, 0u, 32u, 1u}, std::tuple{4294967295u, 4294967295u, 65536u, 100u}, std::tuple{4096u, 20u, 4096u, 20u}}) {
        ASSERT_EQ(sp_ptrack_init(sp, p, hop, peaks), SP_OK);  // again on the same module: no leak
        EXPECT_EQ(p->hopsize, wantHop);
        EXPECT_EQ(p->peaks, wantPeaks);
    }
    // One sample short of the 4096 hop set by the loop's last case, so that case must stay last.
    auto s = spm::sine(440, 44100, 4095, 0.5);
    float f = -1, a = -1;
    for (float x : s) sp_ptrack_compute(sp, p, &x, &f, &a);
    EXPECT_EQ(f, 0.0f);  // no hop analysed yet
    EXPECT_EQ(a, 0.0f);
    float x = 0;
    sp_ptrack_compute(sp, p, &x, &f, &a);
    EXPECT_GT(a, 0.3f);
    sp_ptrack_destroy(&p);
    EXPECT_EQ(p, nullptr);
}
