/*
 * Renders one voice per setting and checks pitch, level and spectrum. The noise is seeded in each
 * test, so the measurements repeat from run to run.
 */
#include "platform/soundpipe/sp_vocwrapper.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
spm::Signal voice(sp_data* sp, float freq, float pos, float diam = 1, float tense = 0.6f, float nasal = 0) {
    sp_vocwrapper* v = nullptr;
    sp_vocwrapper_create(&v);
    sp_vocwrapper_init(sp, v);
    // Fields are set after init, which would otherwise overwrite them with defaults.
    v->freq = freq;
    v->pos = pos;
    v->diam = diam;
    v->tenseness = tense;
    v->nasal = nasal;
    auto s = spm::render(sp, v, sp_vocwrapper_compute, 44100);
    sp_vocwrapper_destroy(&v);
    return s;
}

// Level of 500 Hz to 2 kHz against the level below, in dB, over the second half-second.
double formantTilt(const spm::Signal& s) {
    std::size_t nfft = 0;
    auto mag = spm::spectrum(s, 22050, 16384, nfft);
    double low = 0, mid = 0;
    // Bin 0 is skipped so a constant offset does not count as low-frequency energy.
    for (std::size_t k = 1; k < mag.size(); ++k) {
        // Bins below 500 Hz add to low and those up to 2 kHz to mid; higher bins add 0.
        const double f = double(k) * 44100.0 / double(nfft);
        (f < 500 ? low : f < 2000 ? mid : low) += f < 2000 ? mag[k] * mag[k] : 0.0;
    }
    return 10 * std::log10(mid / low);
}
}  // namespace

TEST(sp_vocwrapper, VoicesItsGlottalFrequencyThroughTheTract) {
    spm::Context sp;
    sp_srand(sp, 1);
    for (float f : {160.0f, 220.0f}) {
        const auto s = voice(sp, f, 0.5f);
        EXPECT_TRUE(spm::finite(s));
        EXPECT_GT(spm::rms(s, 22050), 0.01);
        EXPECT_LT(spm::peak(s), 1.5);
        // The tolerance is 2 %, for instance 3.2 Hz at 160 Hz.
        EXPECT_NEAR(spm::fundamental(s, 44100, 22050, 8192), f, f * 0.02);
    }
}

TEST(sp_vocwrapper, TheSpectrumMovesWithTheTongueAndStaysFiniteAtTheEnds) {
    spm::Context sp;
    sp_srand(sp, 1);
    // A closer tongue shapes the formants more.
    for (const auto& c : {std::pair{1.0f, 3.0}, std::pair{0.5f, 10.0}}) {
        // Compares the tongue's two end positions at the same diameter, so the difference comes
        // from position alone.
        const double back = formantTilt(voice(sp, 160, 0, c.first)), front = formantTilt(voice(sp, 160, 1, c.first));
        EXPECT_GT(std::fabs(front - back), c.second) << c.first;
    }
    for (bool high : {false, true}) {
        // Both settings lie outside some field's range: the low one is held to 1 Hz with pos and
        // diam 0, the high one keeps 2000 Hz with pos and diam held to 1.
        const auto s = voice(sp, high ? 2000.0f : 0.0f, high ? 5.0f : -1.0f, high ? 2.0f : -1.0f, high ? 1.0f : 0.0f,
                             high ? 1.0f : 0.0f);
        EXPECT_TRUE(spm::finite(s)) << high;
        EXPECT_LT(spm::peak(s), 4.0) << high;
    }
}
