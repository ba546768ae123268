/*
 * Checks the table generators, the oscillators that read them and the band-limited stack against
 * values worked out by hand. The stack is judged by transforming its levels back into harmonic
 * amplitudes. The ensemble and drawbar tests first fill a stack from a 1024-entry sine and hand
 * its address to the oscillator, so the stack is declared first and outlives it. Several tests
 * then read public fields such as gains, levels and phases directly instead of judging the sound
 * alone.
 */
#include "brindle/samplers/core/DrawbarsOscillator.hpp"
#include "brindle/samplers/core/EnsembleOscillator.hpp"
#include "brindle/samplers/core/WaveStack.hpp"

#include "platform/accelerate/kiss_fftr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using namespace BrindleCore;

namespace {

// Magnitudes of the harmonics of one table cycle, scaled to amplitudes.
std::vector<double> harmonics(const float* table, int n) {
    // n must be even, as the real transform requires; it yields n / 2 + 1 bins, from the average
    // up to half the table length.
    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> bins(n / 2 + 1);
    kiss_fftr(cfg, table, bins.data());
    kiss_fftr_free(cfg);
    std::vector<double> a;
    // A sine of amplitude A gives a bin magnitude of A * n / 2, so 2 / n restores A. The first and
    // last bins have no mirrored partner and come out doubled.
    for (auto& b : bins) a.push_back(std::hypot(b.r, b.i) * 2.0 / n);
    return a;
}

}  // namespace

TEST(FunctionTable, Generators) {
    FunctionTable t;
    t.sinusoid(1.0f);  // an empty table becomes 256 entries
    ASSERT_EQ(t.size(), 256);
    // Entry 64 of 256 is a quarter of the cycle, where the sine peaks; phase 0.25 reaches the same
    // entry.
    EXPECT_FLOAT_EQ(t[64], 1.0f);
    EXPECT_FLOAT_EQ(t.interp(0.25f), 1.0f);
    EXPECT_NEAR(t.interp(1.25f), 1.0f, 1e-6);  // phases wrap
    EXPECT_NEAR(t.interp(-0.75f), 1.0f, 1e-6);
    // A NaN phase must still give a valid index, here that of the first entry.
    EXPECT_EQ(t.interp(std::numeric_limits<float>::quiet_NaN()), t[0]);

    FunctionTable saw;
    saw.init(4);
    saw.sawtooth(1.0f);
    EXPECT_EQ((std::vector<float>{saw[0], saw[1], saw[2], saw[3]}),
              (std::vector<float>{-1, -0.5f, 0, 0.5f}));

    FunctionTable tri;
    tri.triangle(0.5f);  // an empty table becomes the two values -a, a
    ASSERT_EQ(tri.size(), 2);
    EXPECT_EQ(tri[0], -0.5f);
    EXPECT_EQ(tri[1], 0.5f);

    FunctionTable sq;
    sq.init(100);
    sq.square(0.4f, 0.01f);
    float sum = 0;
    for (int i = 0; i < 100; ++i) sum += sq[i];
    EXPECT_NEAR(sum, 0.0f, 1e-4);  // the average is removed
}

TEST(FunctionTableOscillator, ReadsThenStepsAndWraps) {
    FunctionTableOscillator osc;
    osc.waveTable.sinusoid(1.0f);
    // 25 Hz at a rate of 100 moves a quarter cycle per sample, so the reads are 0, 1, 0, -1 and 0
    // again after the wrap. The first value being 0 shows that the read comes before the step.
    osc.init(100.0, 25.0f, 256);
    std::vector<float> v;
    for (int i = 0; i < 5; ++i) v.push_back(osc.getSample());
    EXPECT_NEAR(v[0], 0.0f, 1e-6);
    EXPECT_NEAR(v[1], 1.0f, 1e-6);
    EXPECT_NEAR(v[2], 0.0f, 1e-6);
    EXPECT_NEAR(v[3], -1.0f, 1e-6);
    EXPECT_NEAR(v[4], 0.0f, 1e-6);
}

TEST(CountedPhaseOscillator, StepsTakenAtOnceLandWhereSingleStepsWouldAndFollowTheSine) {
    constexpr double rate = 44100.0 / 16.0;
    // hz, the cycles one step moves (a frequency above the rate wraps, a negative one runs back)
    const struct {
        float hz;
        double cycles;
    } cases[] = {{5.0f, 5.0 / rate}, {7.3f, 7.3 / rate}, {-3.0f, 1.0 - 3.0 / rate}, {rate + 5.0f, 5.0 / rate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        CountedPhaseOscillator one, many;
        for (auto* o : {&one, &many}) {
            o->waveTable.init(256);
            o->waveTable.sinusoid(1.0f);
            o->init(rate, c.hz, 256);
        }
        // The counts add up on the same two oscillators, so later rounds start from a phase that
        // is already well advanced.
        for (int n : {1, 2, 17, 1000, 100000}) {
            for (int i = 0; i < n; ++i) one.advance();
            many.advance(static_cast<std::uint32_t>(n));
            // Exact equality is intended: one jump of n steps may not drift from n single steps,
            // even at 100000.
            ASSERT_EQ(one.phase, many.phase) << n;
        }
        // The phase is far along by now; restarting makes sample i correspond to c.cycles * i
        // below.
        one.restart();
        for (int i = 0; i < 600; ++i) {
            const double expected = std::sin(2.0 * M_PI * std::fmod(c.cycles * i, 1.0));
            ASSERT_NEAR(one.getSample(), expected, 2e-4) << i;  // the table's own error
        }
    }
    CountedPhaseOscillator still;
    // A NaN frequency has to become a step of zero, so that even 1000 steps leave the phase at its
    // start.
    still.init(rate, std::nanf(""), 256);
    still.advance(1000);
    EXPECT_EQ(still.phase, 0u);
}

TEST(WaveStack, EachLevelHoldsOnlyTheHarmonicsBelowHalfItsLength) {
    FunctionTable saw;
    saw.init(1024);
    saw.sawtooth(0.2f);
    WaveStack stack;
    stack.initStack(saw.data(), 512);
    // A plain copy at level 0.
    EXPECT_EQ(stack.level(0)[100], saw[100]);
    for (int k = 1; k < WaveStack::levelCount; ++k) {
        int n = 1024 >> k;
        auto a = harmonics(stack.level(k), n);
        // The highest harmonic kept: level 3 has n = 128 and top = 63. Its spectrum ends at
        // harmonic 64, so the loop below checks just that one.
        int top = (1 << (9 - k)) - 1;
        for (int h = top + 1; h < static_cast<int>(a.size()); ++h)
            EXPECT_LT(a[h], 1e-5) << "level " << k << " harmonic " << h;
        // Level 9 has top = 0 and therefore no fundamental to measure.
        if (top >= 1) {
            // A sawtooth of amplitude 0.2 has a fundamental of 0.2 * 2 / pi; the levels double it.
            EXPECT_NEAR(a[1], 2 * 0.4 / M_PI, 2e-3) << "level " << k;
        }
    }
    EXPECT_NEAR(stack.level(9)[0], stack.level(9)[1], 1e-6);  // only the average left
}

TEST(WaveStack, LevelForAPhaseIncrement) {
    // The limits are strict: 1/1024 times 1024 is exactly 1, so level 0 is refused and level 1
    // taken. 1/600 gives 512/600, about 0.85, and stays at level 1. A negative increment counts by
    // its size.
    struct Case {
        double d;
        int level;
    } cases[] = {{0, 0},         {1.0 / 2048, 0}, {1.0 / 1024, 1}, {1.0 / 600, 1},
                 {1.0 / 512, 2}, {0.3, 9},        {0.49, 9},       {0.5, -1},
                 {2.0, -1},      {-1.0 / 512, 2}, {std::nan(""), -1}};
    for (auto c : cases) EXPECT_EQ(WaveStack::levelFor(c.d), c.level) << c.d;
}

TEST(EnsembleOscillator, PhasesGainsAndDetune) {
    // A fixed seed makes the generated phases the same on each run.
    EnsembleOscillator::seedPhaseGenerator(1);
    WaveStack stack;
    FunctionTable sine;
    sine.init(1024);
    sine.sinusoid(1.0f);
    stack.initStack(sine.data(), 512);

    EnsembleOscillator osc;
    osc.init(44100.0, &stack);
    osc.setPanSpread(1.0f);
    // With a single phase there is nothing to spread, so even full spread leaves it centred at 0.5
    // per side.
    EXPECT_EQ(osc.leftGain[0], 0.5f);
    EXPECT_EQ(osc.rightGain[0], 0.5f);

    osc.setPhases(4);
    osc.setPanSpread(1.0f);
    // Left and right gains of one phase add up to 1 / phaseCount: 0.25 + 0 here, 0.5 + 0.5 for the
    // single phase above.
    EXPECT_FLOAT_EQ(osc.leftGain[0], 0.25f);  // the first phase is fully left
    EXPECT_FLOAT_EQ(osc.rightGain[0], 0.0f);
    EXPECT_FLOAT_EQ(osc.rightGain[3], 0.25f);

    // The spread is a plain field, so it is set before setFrequency, which works out the
    // increments. 30 cents puts the outer phases at -15 and +15 around 0.01 cycles per sample.
    osc.frequencySpread = 30.0f;
    osc.setFrequency(441.0f);
    double base = 441.0 / 44100;
    EXPECT_NEAR(osc.phaseDelta[0], base * std::exp2(-15.0 / 1200), 1e-9);
    EXPECT_NEAR(osc.phaseDelta[3], base * std::exp2(15.0 / 1200), 1e-9);

    // Counts above ten are limited to ten, while zero is accepted and produces silence.
    osc.setPhases(12);
    EXPECT_EQ(osc.phaseCount, 10);
    osc.setPhases(0);
    float l = 0, r = 0;
    osc.getSamples(&l, &r, 1.0f);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
}

TEST(EnsembleOscillator, AboveHalfTheSampleRateIsSilent) {
    WaveStack stack;
    FunctionTable sine;
    sine.init(1024);
    sine.sinusoid(1.0f);
    stack.initStack(sine.data(), 512);
    EnsembleOscillator osc;
    osc.init(44100.0, &stack);
    // 30000 / 44100 is about 0.68 cycles per sample, past the 0.5 limit, so no level fits.
    osc.setFrequency(30000.0f);
    EXPECT_EQ(osc.level[0], -1);
    float l = 0, r = 0;
    for (int i = 0; i < 64; ++i) osc.getSamples(&l, &r, 1.0f);
    EXPECT_EQ(l, 0.0f);

    // A huge pitch multiplier on a playable note is silent too, not an out-of-range read.
    osc.setFrequency(440.0f);
    // The level was already chosen for 440 Hz, so the multiplier has to be caught while samples
    // are made: the increment becomes about 9977 cycles per sample.
    osc.pitchMultiplier = 1e6f;
    for (int i = 0; i < 64; ++i) osc.getSamples(&l, &r, 1.0f);
    EXPECT_EQ(l, 0.0f);
}

TEST(DrawbarsOscillator, HarmonicsAtOrAboveHalfTheRateAreSilentForThatNote) {
    WaveStack stack;
    FunctionTable sine;
    sine.init(1024);
    sine.sinusoid(1.0f);
    stack.initStack(sine.data(), 512);
    DrawbarsOscillator bars;
    bars.init(44100.0, &stack);
    bars.ownLevels[0] = bars.ownLevels[1] = 1.0f;
    // The first bar moves about 0.45 cycles per sample and just stays audible; halving the
    // frequency below brings the second one back.
    bars.setFrequency(20000.0f);
    EXPECT_FALSE(bars.silent[0]);
    EXPECT_TRUE(bars.silent[1]);
    bars.setFrequency(10000.0f);
    EXPECT_FALSE(bars.silent[0]);
    EXPECT_FALSE(bars.silent[1]);
    EXPECT_EQ(bars.ownLevels[1], 1.0f);  // the settings themselves are kept

    // Only harmonics with a level advance.
    bars.setFrequency(441.0f);
    bars.getSample();
    EXPECT_GT(bars.phase[0], 0.0f);
    EXPECT_EQ(bars.phase[5], 0.0f);
    float l = 0, r = 0;
    // A gain of zero must give zero output even though bars 0 and 1 are sounding.
    bars.getSamples(&l, &r, 0.0f);
    EXPECT_EQ(l, 0.0f);
}
