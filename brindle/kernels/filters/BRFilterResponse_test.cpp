// The filters' responses at 44.1, 48 and 96 kHz: a sine's gain through each filter, set for a
// frequency in hertz, is the same at every rate, so a kernel that computes its coefficients for
// one rate shows at the others.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "brindle/kernels/filters/BRBandPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRBandRejectButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRHighPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRLowPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRPeakingParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRToneFilterDSP.hpp"
#include "brindle/kernels/filters/BRToneComplementFilterDSP.hpp"
#include "brindle/kernels/resonant/BRModalResonanceFilterDSP.hpp"
#include "brindle/kernels/resonant/BRMoogLadderDSP.hpp"
#include "brindle/kernels/resonant/BRResonantFilterDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

struct ResponseCase {
    const char* name;
    BRDSPBase* (*factory)(int, double);
    std::vector<float> values;  // by address
    double hz;                  // the probe
    double expectedDb;
    double toleranceDb;  // 0: the gain is at most `expectedDb` (a notch)
};

// The gain in dB of a half-scale sine of `hz` through the kernel, over the second half of a
// quarter second (past the filter's onset).
double gainDb(const ResponseCase& c, double rate) {
    BRKernelHarness h(c.factory(1, rate), 1, 512, 0, rate);
    for (AUParameterAddress a = 0; a < c.values.size(); ++a) h.kernel->setParameter(a, c.values[a], true);
    const auto frames = static_cast<std::uint32_t>(rate / 4);
    const auto out = h.run(frames, 512, [&](std::uint32_t, std::uint64_t n) {
        return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * c.hz * static_cast<double>(n) / rate));
    });
    return 20 * std::log10(BRRms(out[0], frames / 2) / (0.5 / std::numbers::sqrt2));
}

TEST(BRFilterResponseTest, GainsAtTheSetFrequenciesHoldAtEveryRate) {
    const ResponseCase cases[] = {
        {"low-pass at its cut-off", createLowPassButterworthFilterDSP, {1000}, 1000, -3.01, 0.1},
        {"low-pass an octave above", createLowPassButterworthFilterDSP, {1000}, 2000, -12.35, 0.1},
        {"high-pass at its cut-off", createHighPassButterworthFilterDSP, {500}, 500, -3.01, 0.1},
        {"band-pass at its centre", createBandPassButterworthFilterDSP, {2000, 200}, 2000, 0, 0.1},
        {"band-pass a bandwidth off", createBandPassButterworthFilterDSP, {2000, 200}, 2400, -11.61, 0.1},
        {"band-reject at its centre", createBandRejectButterworthFilterDSP, {3000, 400}, 3000, -60, 0},
        {"band-reject an octave below", createBandRejectButterworthFilterDSP, {3000, 400}, 1500, -0.035, 0.01},
        {"tone at its half-power point", createToneFilterDSP, {1000}, 1000, -3.01, 0.2},
        {"tone complement at its half-power point", createToneComplementFilterDSP, {1000}, 1000, -3.01, 0.2},
        {"peaking equalizer at its centre", createPeakingParametricEqualizerFilterDSP, {1000, 4, 0.707f}, 1000, 12.04, 0.1},
        {"resonant at its centre", createResonantFilterDSP, {1000, 100}, 1000, 0, 0.05},
        {"resonant a bandwidth off", createResonantFilterDSP, {1000, 100}, 1100, -7.41, 0.1},
        {"modal at its quality factor", createModalResonanceFilterDSP, {1000, 20}, 1000, 26.02, 0.1},
        {"moog ladder an octave above", createMoogLadderDSP, {1000, 0}, 2000, -28.05, 0.2},
    };
    for (const auto& c : cases)
        for (double rate : {44100.0, 48000.0, 96000.0}) {
            const double g = gainDb(c, rate);
            if (c.toleranceDb == 0) EXPECT_LT(g, c.expectedDb) << c.name << " at " << rate << " Hz";
            else EXPECT_NEAR(g, c.expectedDb, c.toleranceDb) << c.name << " at " << rate << " Hz";
        }
}

}  // namespace
