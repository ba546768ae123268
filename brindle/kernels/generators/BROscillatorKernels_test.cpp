// The oscillator kernels measured: frequency through the detuning, FM sidebands, pulse partials,
// phase distortion, morph positions, and what happens without the tables a node should send.
#include <gtest/gtest.h>

#include <cmath>

#include "brindle/kernels/generators/BRFMOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRMorphingOscillatorDSP.hpp"
#include "brindle/kernels/generators/BROscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPWMOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPhaseDistortionOscillatorDSP.hpp"
#include "brindle/kernels/generators/testing/BRGeneratorFixtures.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
constexpr double kRate = 44100;

// Sends the table (when given), allocates, applies the values and starts; returns a second.
spm::Signal play(BRDSPBase* dsp, void (*send)(BRDSPBase&, bool), std::vector<std::pair<AUParameterAddress, float>> values,
                 std::uint32_t frames = 44100) {
    // Only the stage before allocation runs here, so a sender must deliver its tables when its
    // second argument is false.
    if (send) send(*dsp, false);
    BRKernelHarness h(dsp, 2, 4096);
    // Set immediately, so the measured signal holds no ramp from the defaults.
    for (auto [a, v] : values) h.kernel->setParameter(a, v, true);
    h.kernel->start();
    auto out = h.run(frames, 4096, [](std::uint32_t, std::uint64_t) { return 0.0f; });
    return out[0];
}
}  // namespace

TEST(BROscillatorKernels, FrequencyIsTheFusedDetuningOfTheBase) {
    // 440 * 1.1 - 10 = 474 Hz, at half the table's amplitude.
    const auto s = play(createOscillatorDSP(2, kRate), BRSendSineTable, {{0, 440}, {3, 1.1f}, {2, -10}, {1, 0.5f}});
    EXPECT_NEAR(spm::zeroCrossingFrequency(s, kRate), 474.0, 0.1);
    EXPECT_NEAR(spm::peak(s), 0.5, 0.01);
    // Negative results are passed on: the cycle runs backwards at the same pitch.
    const auto back = play(createOscillatorDSP(2, kRate), BRSendSineTable, {{0, 440}, {3, 1.11f}, {2, -1000}});
    // 440 * 1.11 - 1000 = -511.6; zero crossings cannot show the sign, so the positive figure is
    // expected.
    EXPECT_NEAR(spm::zeroCrossingFrequency(back, kRate), 511.6, 0.2);
    // The same detuning sits at addresses 4 and 3 here, because the distortion amount takes
    // address 2.
    const auto phased = play(createPhaseDistortionOscillatorDSP(2, kRate), BRSendSineTable, {{0, 440}, {4, 1.1f}, {3, -10}});
    EXPECT_NEAR(spm::zeroCrossingFrequency(phased, kRate), 474.0, 0.1);
}

TEST(BROscillatorKernels, FMIndexZeroIsOnePartialAndTwoSpreadsBesselSidebands) {
    for (float index : {0.0f, 2.0f}) {
        // The carrier is 100 * 10 = 1000 Hz and the modulator 100 Hz, so partials fall at 1000 +
        // 100k with the size of the Bessel function of order k. Index 0 leaves 1 at the carrier
        // and nothing beside it; index 2 gives about 0.224 there and 0.577 at 900 and 1100 Hz.
        const auto s = play(createFMOscillatorDSP(2, kRate), BRSendSineTable, {{0, 100}, {1, 10}, {2, 1}, {3, index}});
        for (int k = -3; k <= 3; ++k)
            EXPECT_NEAR(spm::amplitudeAt(s, 1000 + 100 * k, kRate), std::fabs(std::cyl_bessel_j(std::abs(k), index)), 0.01)
                << index << " " << k;
    }
}

TEST(BROscillatorKernels, PulseWidthSetsThePartials) {
    const struct {
        float width;
        bool second;
    } cases[] = {{0.5f, false}, {0.25f, true}};
    // Partial n of a pulse follows sin(pi * n * width) / n. At width 0.5 the second vanishes; at
    // 0.25 it is about 0.71 of the first. The third is a third of the first in both cases.
    for (const auto& c : cases) {
        const auto s = play(createPWMOscillatorDSP(2, kRate), nullptr, {{0, 100}, {2, c.width}});
        const double first = spm::amplitudeAt(s, 100, kRate);
        EXPECT_GT(first, 0.5);
        EXPECT_GT(spm::amplitudeAt(s, 300, kRate), 0.2 * first);
        EXPECT_EQ(spm::amplitudeAt(s, 200, kRate) > 0.1 * first, c.second) << c.width;
    }
    // Until the node sets a width the pulse has none.
    EXPECT_LT(spm::peak(play(createPWMOscillatorDSP(2, kRate), nullptr, {{0, 100}}, 4096)), 1e-6);
}

TEST(BROscillatorKernels, PhaseDistortionZeroPlaysThePlainTable) {
    for (float amount : {0.0f, 0.6f}) {
        const auto s = play(createPhaseDistortionOscillatorDSP(2, kRate), BRSendSineTable, {{0, 100}, {2, amount}});
        // The undistorted sine keeps its full amplitude closely; at 0.6 the fundamental may lie
        // anywhere from 0.6 to 1, and energy must appear at the second partial.
        EXPECT_NEAR(spm::amplitudeAt(s, 100, kRate), amount == 0 ? 1.0 : 0.8, amount == 0 ? 0.005 : 0.2) << amount;
        EXPECT_EQ(spm::amplitudeAt(s, 200, kRate) > 0.05, amount != 0) << amount;
    }
}

// Each table holds one harmonic, so the partials measured show which tables sound and how
// strongly.
TEST(BROscillatorKernels, MorphIndexCrossfadesTheFourTables) {
    const struct {
        float index;
        double harmonic[4];
    } cases[] = {{0, {1, 0, 0, 0}}, {1, {0, 0, 0, 1}}, {0.5f, {0, 0.5, 0.5, 0}}, {1.5f, {0, 0.5, 0.5, 0}}};
    // Index 0.5 spans 0.5 * 3 = 1.5 table steps, halfway between the second and third tables.
    // Index 1.5 keeps only its fraction and must match it.
    for (const auto& c : cases) {
        const auto s = play(createMorphingOscillatorDSP(2, kRate), BRSendMorphTables, {{0, 100}, {1, 1}, {2, c.index}});
        for (int h = 0; h < 4; ++h)
            EXPECT_NEAR(spm::amplitudeAt(s, 100.0 * (h + 1), kRate), c.harmonic[h], 0.01) << c.index << " " << h;
    }
}

TEST(BROscillatorKernels, MissingOrUnequalTablesAndPointsOutsideThemGiveSilenceNotHarm) {
    // No table at all.
    for (auto* factory : {createOscillatorDSP, createFMOscillatorDSP, createPhaseDistortionOscillatorDSP,
                          createMorphingOscillatorDSP})
        EXPECT_EQ(spm::peak(play(factory(2, kRate), nullptr, {}, 4096)), 0.0);
    // Points and table numbers past the ends are ignored.
    auto* osc = createOscillatorDSP(2, kRate);
    // There is no table to write to yet, so the point is dropped.
    osc->setWaveformValue(5, 1);  // before any table
    const auto s = play(osc, [](BRDSPBase& k, bool after) {
        BRSendSineTable(k, after);
        // 4096 is the first index past a table of the default size and ~0u the largest there is; a
        // stray 9 in the table would raise the peak far above 1.
        if (!after) k.setWaveformValue(4096, 9), k.setWaveformValue(~0u, 9);
    }, {{0, 440}});
    EXPECT_NEAR(spm::peak(s), 1.0, 0.01);
    auto* morph = createMorphingOscillatorDSP(2, kRate);
    const auto m = play(morph, [](BRDSPBase& k, bool after) {
        BRSendMorphTables(k, after);
        // Table numbers 4 and 7 do not exist, and point 5000 is past the end of the first table,
        // the one that index 0 plays.
        if (!after) k.setupIndividualWaveform(4, 16), k.setIndividualWaveformValue(7, 0, 9), k.setIndividualWaveformValue(0, 5000, 9);
    }, {{0, 100}, {1, 1}});
    EXPECT_NEAR(spm::peak(m), 1.0, 0.01);
    // Tables of unequal size: refused, silent.
    testing::internal::CaptureStdout();
    // The fourth table is set up again with 100 points, after the others have been sent at their
    // common size.
    const auto unequal = play(createMorphingOscillatorDSP(2, kRate), [](BRDSPBase& k, bool after) {
        BRSendMorphTables(k, after);
        if (!after) k.setupIndividualWaveform(3, 100);
    }, {{0, 100}, {1, 1}}, 4096);
    // The exact match also requires the refusal to be printed once and nothing else with it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sp_oscmorph: size mismatch\n");
    EXPECT_EQ(spm::peak(unequal), 0.0);
}

TEST(BROscillatorKernels, ATableSentLaterPlaysFromTheNextInit) {
    BRDSPBase* dsp = createOscillatorDSP(2, kRate);
    BRSendSineTable(*dsp, false);
    BRKernelHarness h(dsp, 2, 4096);
    h.kernel->setParameter(0, 441, true);
    h.kernel->start();
    h.render(4096);
    // A table of constant 0.25 replaces the sine; the module keeps the sine until the next init.
    h.kernel->setupWaveform(64);
    // These points go to the waiting table, not to the sine that the module is still reading.
    for (std::uint32_t i = 0; i < 64; ++i) h.kernel->setWaveformValue(i, 0.25f);
    h.render(4096);
    // A peak of 1 shows that the sine still plays; the new table would give 0.25.
    EXPECT_NEAR(spm::peak(spm::Signal(h.output(0), h.output(0) + 4096)), 1.0, 0.01);
    h.kernel->init(2, kRate);
    // init binds the new table but also stops the kernel, so without this the output would be
    // zeros.
    h.kernel->start();
    h.render(100);
    // A constant table gives the same value at any phase, so the frame chosen does not matter.
    EXPECT_FLOAT_EQ(h.output(0)[50], 0.25f);
}
