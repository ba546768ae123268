/*
 * Checks the value helpers against worked numbers and at their edges: zero-width ranges, zero
 * bounds, notes beyond 127, codes of the wrong length and NaN. The taper cases run each row
 * forwards, backwards and through the in-place pair, so a change to one direction alone shows up.
 */
#include "brindle/internals/BRHelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/avfoundation/AVAudioSession.hpp"

TEST(BRHelpers, TaperMappingsAndTheirInverse) {
    struct Case {
        double position, lower, upper, taper, value;
    };
    // Rows cover a taper above 1, equal to 1, below 1, and 0 or negative. The first reads 0 + 10 ·
    // 0.5² = 2.5; the logarithmic one reads 20 · (20000/20)^0.5.
    const Case cases[] = {
        {0.5, 0, 10, 2, 2.5},
        {0.5, 0, 10, 1, 5},
        {0.25, -1, 1, 1, -0.5},
        {0.5, 0, 10, 0.5, 10 * std::sqrt(0.5)},
        {0.5, 20, 20000, 0, 20 * std::sqrt(1000.0)},
        {0.0, 20, 20000, -1, 20},
        {1.0, 20, 20000, 0, 20000},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(denormalized(c.position, {c.lower, c.upper}, c.taper), c.value, 1e-9) << c.taper;
        EXPECT_NEAR(normalized(c.value, {c.lower, c.upper}, c.taper), c.position, 1e-12) << c.taper;
        double x = c.position;
        denormalize(x, c.lower, c.upper, c.taper);
        normalize(x, c.lower, c.upper, c.taper);
        EXPECT_NEAR(x, c.position, 1e-12);
    }
    EXPECT_NEAR(denormalized(0.5, 20, 20000, 0), 632.4555320336759, 1e-9);
    // The width of 1e-6 is under the 1e-5 limit, so each position gives the lower bound exactly,
    // 1.0 included.
    for (double taper : {0.0, 1.0, 3.0})
        for (double position : {0.0, 0.7, 1.0}) EXPECT_EQ(denormalized(position, {3, 3.000001}, taper), 3);

    // A zero-width range and a zero bound of the logarithmic taper stay finite.
    EXPECT_EQ(normalized(5, {5, 5}, 1), 0);
    EXPECT_TRUE(std::isfinite(denormalized(0.5, {0, 100}, 0)));
    EXPECT_NEAR(normalized(denormalized(0.5, {0, 100}, 0), {0, 100}, 0), 0.5, 1e-12);
}

TEST(BRHelpers, NotesAndFrequencies) {
    EXPECT_EQ(midiNoteToFrequency(69), 440);
    EXPECT_DOUBLE_EQ(midiNoteToFrequency(60), 261.6255653005986);
    // 255 − 69 = 186 semitones: the note is neither masked nor limited to 127.
    EXPECT_DOUBLE_EQ(midiNoteToFrequency(std::uint8_t{255}), 440 * std::pow(2.0, 186.0 / 12));
    EXPECT_DOUBLE_EQ(midiNoteToFrequency(57, 432), 216);
    EXPECT_DOUBLE_EQ(frequencyToMIDINote(261.6255653005986), 60.0);
    EXPECT_DOUBLE_EQ(frequencyToMIDINote(450), 69 + 12 * std::log2(450.0 / 440));
}

TEST(BRHelpers, FourCCRandomClampAndEmptiness) {
    static_assert(fourCC("aufx") == 0x61756678);
    EXPECT_EQ(fourCC("Brnd"), 0x42726e64u);
    // A run-time string keeps the call out of constant evaluation, so the message is printed
    // before the abort.
    EXPECT_DEATH(fourCC(std::string("toolong")), "four bytes");

    std::set<double> seen;
    for (int i = 0; i < 20000; ++i) {
        double r = random(ClosedRange<double>{0, 1});
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 1);
        double k = r * 1e6;
        ASSERT_NEAR(k, std::round(k), 1e-6);  // on the million-step grid
        seen.insert(r);
        double s = random(-2, -1);
        ASSERT_GE(s, -2);
        ASSERT_LT(s, -1);
    }
    // 20000 draws from a million values give about 19800 distinct ones, so the limit leaves room
    // for chance repeats.
    EXPECT_GT(seen.size(), 19000u);

    EXPECT_EQ(clamp(5, ClosedRange<int>{0, 3}), 3);
    EXPECT_EQ(clamp(-1.5, ClosedRange<double>{-1, 1}), -1);
    EXPECT_EQ(clamp(0.5, ClosedRange<double>{-1, 1}), 0.5);

    EXPECT_TRUE(isNotEmpty(std::string("a")));
    EXPECT_FALSE(isNotEmpty(std::vector<int>{}));
    EXPECT_TRUE(isNotEmpty(std::map<int, int>{{1, 2}}));
    EXPECT_FALSE(isNotEmpty(AVAudioSessionCategoryOptions()));
    EXPECT_TRUE(isNotEmpty(AVAudioSessionCategoryOptions::allowAirPlay));
}

TEST(BRHelpers, ApproximateComparisons) {
    const double nan = std::nan("");
    // The two sides differ by about 5.6e-17, far inside the tolerance.
    EXPECT_TRUE(approxEqual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(approxEqual(1, 1 + 1e-14));
    // 1e-16 is less than half the spacing of doubles at 1, so the sum is exactly 1.0.
    EXPECT_FALSE(approxLess(1.0, 1.0 + 1e-16));
    EXPECT_TRUE(approxLessOrEqual(1.0, 1.0 + 1e-16));
    EXPECT_TRUE(approxLess(1.0, 1.0 + 1e-14));
    EXPECT_TRUE(approxGreater(1.0 + 1e-14, 1.0));
    EXPECT_FALSE(approxGreater(1.0, 1.0));
    EXPECT_TRUE(approxGreaterOrEqual(1.0, 1.0));
    // A comparison with NaN is false, so `approxEqual` fails and its negation holds, even for NaN
    // against itself.
    EXPECT_TRUE(approxNotEqual(nan, nan));
    EXPECT_TRUE(approxNotEqual(1, nan));
    EXPECT_FALSE(approxEqual(nan, 1));
}
