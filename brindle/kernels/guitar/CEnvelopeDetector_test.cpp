// The envelope follower: its attack and release times, its modes and its dB output.
#include "brindle/kernels/guitar/CEnvelopeDetector.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CEnvelopeDetectorTest, RisesAndFallsInItsTimesAndReportsDecibels) {
    // 10 ms attack, 100 ms release at 44.1 kHz: after each time the envelope has gone 1 − e⁻² of
    // the way.
    CEnvelopeDetector d;
    d.init(44100, 10, 100, false, 0, false);
    float e = 0;
    for (int i = 0; i < 441; ++i) e = d.detect(i % 2 ? -1.0f : 1.0f);
    EXPECT_NEAR(e, 1 - std::exp(-2.0f), 1e-3f);
    for (int i = 0; i < 4410; ++i) e = d.detect(0);
    EXPECT_NEAR(e, (1 - std::exp(-2.0f)) * std::exp(-2.0f), 1e-3f);
    // The analog constant takes longer.
    d.init(44100, 10, 100, true, 0, false);
    for (int i = 0; i < 441; ++i) e = d.detect(1);
    EXPECT_NEAR(e, 1 - std::exp(-0.43533394f), 1e-3f);

    // Mode 1 follows the square; mode 2 behaves as peak; the envelope stays within 0…1.
    CEnvelopeDetector meanSquare, rms, peak;
    meanSquare.init(44100, 1, 1, false, 1, false);
    rms.init(44100, 1, 1, false, 2, false);
    peak.init(44100, 1, 1, false, 0, false);
    for (int i = 0; i < 4410; ++i) {
        const float x = 2.0f * std::sin(0.05f * i) * 0.25f;
        meanSquare.detect(x);
        EXPECT_EQ(rms.detect(x), peak.detect(x));
    }
    EXPECT_LT(meanSquare.envelope, 0.26f);
    EXPECT_EQ(peak.detect(3.0f) <= 1.0f, true);

    CEnvelopeDetector log;
    log.init(44100, 1, 1, false, 2, true);
    EXPECT_EQ(log.detect(0), -96.0f);
    float db = 0;
    for (int i = 0; i < 4410; ++i) db = log.detect(0.5f);
    EXPECT_NEAR(db, -6.0206f, 1e-3f);
    // A new time takes effect at once.
    log.setReleaseDuration(1000);
    EXPECT_NEAR(log.releaseCoefficient, std::exp(-2.0f / 44100.0f), 1e-7f);
}

}  // namespace
