#include "brindle/samplers/core/JunoFilter.hpp"
#include "brindle/samplers/core/LowPassFilter2.hpp"
#include "brindle/samplers/core/MultiStageFilter.hpp"
#include "brindle/samplers/core/ResonantLowPassFilter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace BrindleCore;

namespace {

constexpr double fs = 44100.0;

// Steady-state peak gain of a filter for a sine of frequency hz.
template <class F>
double gainAt(F& filter, double hz) {
    double peak = 0;
    for (int i = 0; i < 16384; ++i) {
        float y = filter.process(static_cast<float>(std::sin(2 * M_PI * hz * i / fs)));
        if (i >= 12288) peak = std::max(peak, std::fabs(static_cast<double>(y)));
    }
    return peak;
}

double dcGain(const BiquadSection& s) { return (s.a0 + s.a1 + s.a2) / (1 + s.b1 + s.b2); }

bool sameCoefficients(const BiquadSection& a, const BiquadSection& b) {
    return a.a0 == b.a0 && a.a1 == b.a1 && a.a2 == b.a2 && a.b1 == b.b1 && a.b2 == b.b2;
}

}  // namespace

TEST(LowPassFilter2, RecipeHasUnitDcGainAndClampsItsInputs) {
    for (double fc : {12.0, 100.0, 1000.0, 10000.0, 30000.0})
        for (double r : {0.1, 0.5, 1.0, 10.0}) {
            LowPassFilter2 f;
            f.setParameters(fc, r);
            EXPECT_NEAR(dcGain(f.section), 1.0, 1e-9) << fc << " " << r;
        }
    LowPassFilter2 a, b;
    a.setParameters(3.0, 1.0);
    b.setParameters(12.0, 1.0);
    EXPECT_TRUE(sameCoefficients(a.section, b.section));  // floor of 12 Hz
    a.setParameters(30000.0, 1.0);
    b.setParameters(0.495 * fs, 1.0);
    EXPECT_TRUE(sameCoefficients(a.section, b.section));  // at most 0.495 of the rate
    a.setParameters(1000.0, 0.01);
    b.setParameters(1000.0, 0.1f);
    EXPECT_TRUE(sameCoefficients(a.section, b.section));  // resonance limited to 0.1
    a.setParameters(std::nan(""), std::nan(""));
    EXPECT_TRUE(std::isfinite(a.section.a0));
}

TEST(LowPassFilter2, ResponseOnRenderedSines) {
    // Damping 1 (0 dB) is a plain, well-damped response: flat below, about -6 dB at the cutoff.
    LowPassFilter2 f;
    f.setParameters(1000.0, 1.0);
    EXPECT_NEAR(gainAt(f, 100.0), 1.0, 0.02);
    f.init(fs);
    f.setParameters(1000.0, 1.0);
    EXPECT_NEAR(gainAt(f, 1000.0), 0.5, 0.03);
    f.init(fs);
    f.setParameters(1000.0, 1.0);
    EXPECT_LT(gainAt(f, 8000.0), 0.02);

    // Damping 0.1 (20 dB): a sharp peak at the cutoff.
    double g[3];
    const double hz[3] = {900.0, 1000.0, 1100.0};
    for (int i = 0; i < 3; ++i) {
        LowPassFilter2 p;
        p.setParameters(1000.0, 0.1);
        g[i] = gainAt(p, hz[i]);
    }
    EXPECT_GT(g[1], 30.0);
    EXPECT_GT(g[1], 3 * g[0]);
    EXPECT_GT(g[1], 3 * g[2]);
}

TEST(ResonantLowPassFilter, UnitDcGainAndResonanceOne) {
    ResonantLowPassFilter f;
    f.setParameters(1000.0, 1.0);
    EXPECT_NEAR(dcGain(f.section), 1.0, 1e-9);
    EXPECT_NEAR(gainAt(f, 1000.0), 1.0, 0.05);
    BiquadSection before = f.section;
    f.setParameters(1000.0, 1.0);  // unchanged: nothing recomputed
    EXPECT_TRUE(sameCoefficients(before, f.section));
}

TEST(JunoFilter, CutoffMovesTenPercentPerCall) {
    JunoFilter f;
    f.setParameters(1000.0, 1.0);
    EXPECT_DOUBLE_EQ(f.smoothedCutoff, 1000.0);
    double want[] = {1100.0, 1190.0, 1271.0};
    for (double w : want) {
        f.setParameters(2000.0, 1.0);
        EXPECT_NEAR(f.smoothedCutoff, w, 1e-9);
    }
    // Two sections in series, the second without the x[n-2] term: the DC level is 3/4.
    JunoFilter dc;
    dc.setParameters(1000.0, 1.0);
    float y = 0;
    for (int i = 0; i < 20000; ++i) y = dc.process(1.0f);
    EXPECT_NEAR(y, 0.75f, 1e-4);
}

TEST(MultiStageFilter, StagesAreClampedAndZeroPassesThrough) {
    MultiStageFilter f;
    f.init(fs);
    f.setStages(7);
    EXPECT_EQ(f.stages, 4);
    f.setStages(-1);
    EXPECT_EQ(f.stages, 0);
    EXPECT_EQ(f.process(0.3f), 0.3f);

    f.setStages(1);
    f.setParameters(500.0, 1.0);
    f.setStages(3);  // stages 2 and 3 take stage 1's settings
    EXPECT_TRUE(sameCoefficients(f.stage[2].section, f.stage[0].section));
    // Three sections attenuate well above the cutoff far more than one.
    ResonantLowPassFilter one;
    one.setParameters(500.0, 1.0);
    EXPECT_LT(gainAt(f, 4000.0), gainAt(one, 4000.0) * gainAt(one, 4000.0));
}
