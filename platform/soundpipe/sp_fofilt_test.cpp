/*
 * Tests the formant filter in frequency and in time. Gain probes check the scaling at the centre
 * and the fall-off an octave up, an impulse response checks the grain's envelope, and extreme
 * fields check stability and decay to silence.
 */
#include "platform/soundpipe/sp_fofilt.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using FoFilt = SpFilter<sp_fofilt, sp_fofilt_create, sp_fofilt_init, sp_fofilt_compute, sp_fofilt_destroy>;

TEST(sp_fofilt, UnityAtTheFormantAndFallingAway) {
    // The later cases take special paths in the design: attack longer than decay, an attack of 0 s
    // (pole radius 0), and equal times, whose radii are pushed 1e-7 apart.
    struct Case {
        double fc, atk, dec;
    } cases[] = {{1000, 0.007, 0.04}, {300, 0.001, 0.01}, {5000, 0.02, 0.005}, {1000, 0, 0.1}, {1000, 0.03, 0.03}};
    for (auto c : cases) {
        auto probe = [&](double f) {
            FoFilt m;
            m->freq = float(c.fc);
            m->atk = float(c.atk);
            m->dec = float(c.dec);
            return spGainDb(m, f);
        };
        EXPECT_NEAR(probe(c.fc), 0.0, 0.1) << c.fc << " " << c.atk << " " << c.dec;
        EXPECT_LT(probe(c.fc * 2), -6.0) << c.fc << " " << c.atk << " " << c.dec;
    }
}

TEST(sp_fofilt, GrainRisesOverTheAttackAndDiesOverTheDecay) {
    FoFilt m;  // 1000 Hz, 7 ms attack, 40 ms decay
    std::vector<double> h;
    h.push_back(m.tick(1.0f));
    for (int i = 0; i < 44100; ++i) h.push_back(m.tick(0.0f));
    // Envelope peak of e^(-t/d) - e^(-t/a) lies at ln(d/a) a d / (d - a).
    const double a = 0.007, d = 0.04, expected = std::log(d / a) * a * d / (d - a);
    std::size_t at = 0;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (std::fabs(h[i]) > std::fabs(h[at])) at = i;
    // For 7 ms and 40 ms the expected peak is about 14.8 ms; the tolerance is one period of the
    // 1000 Hz tone under the envelope.
    EXPECT_NEAR(double(at) / 44100, expected, 0.001);
    auto peakNear = [&](double t) {
        double p = 0;
        // 44 samples span about one period at 1000 Hz, so the window catches a crest wherever it
        // starts.
        for (std::size_t i = std::size_t(t * 44100), e = i + 44; i < e; ++i) p = std::max(p, std::fabs(h[i]));
        return p;
    };
    // By 0.12 s the attack term is about e^-17, so only the decay shapes the ratio: e^-2, about
    // 0.135.
    EXPECT_NEAR(peakNear(0.2) / peakNear(0.12), std::exp(-0.08 / d), 0.02);
}

TEST(sp_fofilt, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<FoFilt>({{&sp_fofilt::freq, {-5, 12, 1000, 20000, 1e6}},
                            {&sp_fofilt::atk, {-1, 0, 0.007f, 0.1f, 100}},
                            {&sp_fofilt::dec, {-1, 0, 0.04f, 0.1f, 100}}});
    FoFilt f;
    f->freq = 12;
    f->atk = 0.1f;
    f->dec = 0.1f;
    spExpectDecaysToZero(f, 60.0);
}
