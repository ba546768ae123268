/*
 * Renders white, pink and brown noise and checks spectrum, level and repeatability. Each
 * generator's C functions are wrapped in a closure taking a context and a length, so one loop can
 * test them alike. Both tests seed the context before rendering, which fixes the samples and so
 * the measured figures.
 */
#include "platform/soundpipe/sp_noise.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/soundpipe/sp_brown.hpp"
#include "platform/soundpipe/sp_pinknoise.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
constexpr double kRate = 44100;

struct NoiseCase {
    const char* name;
    double slope;  // dB per octave
    std::function<spm::Signal(sp_data*, std::size_t)> make;
};

template <class M>
std::function<spm::Signal(sp_data*, std::size_t)> noise(int (*create)(M**), int (*init)(sp_data*, M*),
                                                         int (*compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*),
                                                         int (*destroy)(M**)) {
    // The function pointers are captured by value, so the closure outlives this call. The module
    // lives for one render and carries no state into the next.
    return [=](sp_data* sp, std::size_t n) {
        M* m = nullptr;
        create(&m);
        init(sp, m);
        auto s = spm::render(sp, m, compute, n);
        destroy(&m);
        return s;
    };
}

const NoiseCase kCases[] = {
    {"white", 0.0, noise(sp_noise_create, sp_noise_init, sp_noise_compute, sp_noise_destroy)},
    {"pink", -3.0, noise(sp_pinknoise_create, sp_pinknoise_init, sp_pinknoise_compute, sp_pinknoise_destroy)},
    {"brown", -6.0, noise(sp_brown_create, sp_brown_init, sp_brown_compute, sp_brown_destroy)},
};
}  // namespace

TEST(sp_noise, OctaveBandsFallByTheirSlopeAndPeaksStayInRange) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        spm::Context sp;
        sp_srand(sp, 7);
        const auto s = c.make(sp, 1 << 19);
        EXPECT_TRUE(spm::finite(s));
        EXPECT_LE(spm::peak(s), 1.0);
        EXPECT_GT(spm::rms(s), 0.1);
        // Octave bands from 125 Hz to 8 kHz, each against the one below.
        double below = 0;
        for (double centre = 125; centre <= 8000; centre *= 2) {
            // The edges lie half an octave either side of the centre, so neighbouring bands meet:
            // 125 Hz covers 88.4 to 176.8, and 250 Hz starts at 176.8.
            const double p = spm::bandPower(s, kRate, centre / std::sqrt(2.0), centre * std::sqrt(2.0));
            // Per hertz: a band twice as wide holds twice the power of a flat spectrum.
            if (below > 0) {
                // Taking off 3.01 dB undoes the doubled width. Pink holds equal power per octave,
                // so its ratio of 1 gives 0 - 3.01, close to -3.
                EXPECT_NEAR(10 * std::log10(p / below) - 10 * std::log10(2.0), c.slope, 1.5) << centre;
            }
            below = p;
        }
    }
}

TEST(sp_noise, AmplitudeScalesWhiteAndPinkAndASeedRepeatsTheNoise) {
    for (float amp : {0.0f, 0.25f, 1.0f}) {
        // One context for each generator, so rendering one does not draw from the other's seeded
        // sequence.
        spm::Context a, b;
        sp_srand(a, 3);
        sp_srand(b, 3);
        sp_noise* w = nullptr;
        sp_pinknoise* p = nullptr;
        sp_noise_create(&w);
        sp_noise_init(a, w);
        sp_pinknoise_create(&p);
        sp_pinknoise_init(b, p);
        w->amp = amp;
        p->amp = amp;
        const auto white = spm::render(a, w, sp_noise_compute, 20000);
        const auto pink = spm::render(b, p, sp_pinknoise_compute, 20000);
        EXPECT_LE(spm::peak(white), amp);
        // Values spread evenly over -amp..amp have an RMS of amp / sqrt(3): 0.144 for 0.25, 0.577
        // for 1.
        EXPECT_NEAR(spm::rms(white), amp / std::sqrt(3.0), 0.02);
        EXPECT_LE(spm::peak(pink), amp * 1.0 + 1e-6);
        // Seed, init and amp are set again in the same order, so the second render must match
        // exactly, not just closely.
        sp_srand(a, 3);
        sp_noise_init(a, w);
        w->amp = amp;
        EXPECT_EQ(spm::render(a, w, sp_noise_compute, 20000), white);
        sp_noise_destroy(&w);
        sp_pinknoise_destroy(&p);
    }
}
