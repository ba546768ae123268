/*
 * Checks the harmonic plans, the additive shapes and the pulse, the reshaping and measuring
 * methods, and the trip through an audio file. Many checks run rows of inputs with expected
 * results. A log capture opened around a call counts its lines, which tells a refused input from
 * one that yields an empty result in the ordinary way. The last test works on real files in the
 * temporary folder, where each step builds on what the one before left, and removes them at its
 * end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/tables/BRTable.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/URL.hpp"

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectPoints(const BRTable& t, const std::vector<float>& expected, float tolerance) {
    // The fatal check keeps the loop from indexing past a shorter table. It ends only this helper,
    // not the calling test.
    ASSERT_EQ(t.count(), static_cast<std::int64_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(t[i], expected[i], tolerance) << i;
}
}  // namespace

TEST(BRTableSynthesis, HarmonicPlansStayBelowHalfTheSampleRate) {
    using P = BRTable;
    struct Case {
        const char* name;
        std::function<BRHarmonicPlan()> plan;
        // The plan is held as a function so that it runs inside the loop, under that row's log
        // capture, and not while the array is built.
        BRHarmonicPlan expected;
        bool refused;  // logged
    };
    // From 440 Hz, 22050 / 440 = 50.1 allows 50 harmonics, good up to 22050 / 50 = 441 Hz. From
    // 5000 in half octaves, 14142 and 20000 Hz both allow one harmonic and share a pair. The limit
    // itself is excluded: 2 × 11025 is 22050, so 11025 Hz gets one harmonic. A step of 1e-300
    // leaves 440 unchanged, while 1e-9 does move it but would need billions of steps. From 1000 to
    // -1000 the middle frequency is 0, which drops the pair already found.
    const Case cases[] = {
        {"octaves from 440", [] { return P::harmonicPitchRange(440, 1); },
         {{441, 50}, {882, 25}, {1837.5, 12}, {3675, 6}, {7350, 3}, {22050, 1}}, false},
        {"half octaves from 5000", [] { return P::harmonicPitchRange(5000, 0.5); },
         {{5512.5, 4}, {7350, 3}, {11025, 2}, {22050, 1}}, false},
        {"root at the limit", [] { return P::harmonicPitchRange(22050, 1); }, {}, false},
        {"zero root", [] { return P::harmonicPitchRange(0, 1); }, {}, true},
        {"negative step", [] { return P::harmonicPitchRange(440, -1); }, {}, true},
        {"NaN step", [] { return P::harmonicPitchRange(440, kNaN); }, {}, true},
        {"infinite root", [] { return P::harmonicPitchRange(kInf, 1); }, {}, true},
        {"step too small to grow", [] { return P::harmonicPitchRange(440, 1e-300); }, {}, true},
        {"step too small to end", [] { return P::harmonicPitchRange(440, 1e-9); }, {}, true},
        {"15000 to 20000 in 3", [] { return P::harmonicFrequencyRange(15000, 20000, 3); }, {{22050, 1}}, false},
        {"one table", [] { return P::harmonicFrequencyRange(100, 200, 1); }, {{22050, 1}}, false},
        {"no table", [] { return P::harmonicFrequencyRange(100, 200, 0); }, {}, false},
        {"negative count", [] { return P::harmonicFrequencyRange(100, 200, -2); }, {}, false},
        {"two ends", [] { return P::harmonicFrequencyRange(1000, 11025, 2); }, {{22050 / 22.0, 22}, {22050, 1}},
         false},
        {"a zero frequency", [] { return P::harmonicFrequencyRange(0, 1000, 2); }, {}, true},
        {"a negative frequency", [] { return P::harmonicFrequencyRange(1000, -1000, 3); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OSLogCapture capture;
        EXPECT_EQ(c.plan(), c.expected);
        EXPECT_EQ(loggedLines(capture).size(), c.refused ? 1u : 0u);
    }
    // A very low frequency gets its harmonic count without counting up one by one.
    for (double f : {0.001, 3e-7}) {
        // Equal ends give the same frequency twice. Only successive pairs of count 1 are merged,
        // so two pairs are expected.
        const auto plan = P::harmonicFrequencyRange(f, f, 2);
        ASSERT_EQ(plan.size(), 2u);
        const auto n = static_cast<double>(plan[0].second);
        // Together the two bounds say that n is the largest count that fits: one more harmonic
        // would reach the limit.
        EXPECT_LT(n * f, 22050.0);
        EXPECT_GE((n + 1) * f, 22050.0);
    }
}

TEST(BRTableSynthesis, AdditiveShapesAndThePulse) {
    // Starts with phase 0.5 so that the reset to 0 can be seen.
    BRTable square(BRTableType::zero, 0.5f, 4);
    square.square(1, true);
    // One harmonic over 4 points samples the sine at 0, π/2, π and 3π/2. The tolerance is far
    // below the third value, so a plain 0 there would fail.
    expectPoints(square, {0, 1, 3.5897932e-9f, -1}, 1e-12f);
    EXPECT_EQ(square.phase(), 0);
    EXPECT_NE(square[2], 0.0f);  // the sums' π is not exact

    BRTable one(std::vector<float>(64, 0.0f)), two(std::vector<float>(64, 0.0f));
    one.triangle(1, true);
    two.triangle(2, true);
    // Even harmonics have coefficient 0 in the triangle, so adding the second changes no point,
    // not even by rounding.
    EXPECT_EQ(one.content(), two.content());
    BRTable three(std::vector<float>(64, 0.0f));
    three.triangle(3, true);
    // Point 16 of 64 is a quarter of the cycle, where harmonic 1 stands at its peak of 1.
    EXPECT_NEAR(three[16], 1.0f + 1.0f / 9.0f, 1e-6f);  // harmonic 3: −1/9 at a sine of −1

    // Without clearing the harmonics add on: twice is double the harmonic part.
    BRTable base(BRTableType::positiveSquare, 0, 32);
    const auto start = base.content();
    // `once` and `twice` each own a copy of the same 0 and 1 points, and `alone` holds just the
    // harmonics for comparison.
    BRTable once(start), twice(start), alone(std::vector<float>(32, 0.0f));
    once.sawtooth(3, false);
    twice.sawtooth(3, false);
    twice.sawtooth(3, false);
    alone.sawtooth(3, true);
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_NEAR(once[i], start[i] + alone[i], 1e-6f) << i;
        EXPECT_NEAR(twice[i], start[i] + 2 * alone[i], 1e-6f) << i;
    }

    BRTable pulse(BRTableType::sine, 0.3f, 4);
    pulse.pwm(1, 0.5f);
    // The points start at the period, 0.5, and the shift is 4 × 0.5 / 2 = 1 point. The one
    // coefficient is 2/π = 0.6366, so the cosine adds it at point 1 and takes it off at point 3.
    // Doubling and subtracting 1 gives 0, 1.2732, 0, -1.2732.
    expectPoints(pulse, {0, 1.2732395f, 0, -1.2732395f}, 1e-6f);
    EXPECT_EQ(pulse.phase(), 0);
    // Many harmonics approach the duty: a quarter high, three quarters low.
    BRTable narrow(BRTableType::zero, 0, 400);
    narrow.pwm(60, 0.25f);
    int high = 0;
    for (float x : narrow) high += x > 0;
    // A quarter of 400 points is 100; the margin allows for the sloped edges that 60 harmonics
    // leave.
    EXPECT_NEAR(high, 100, 4);
}

TEST(BRTableSynthesis, PulsePeriodsThatCannotShiftTheTableAreRefused) {
    // 1e30 is finite, but over 8 points its shift of 4e30 is beyond the 2^62 that pwm accepts.
    for (float period : {-0.1f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
        SCOPED_TRACE(period);
        // A phase other than 0 and points that are not constant would show a reset or fill made
        // before the refusal.
        BRTable t(BRTableType::sawtooth, 0.25f, 8);
        const auto before = t.content();
        OSLogCapture capture;
        t.pwm(3, period);
        EXPECT_EQ(t.content(), before);
        EXPECT_EQ(t.phase(), 0.25f);
        EXPECT_EQ(loggedLines(capture).size(), 1u);
    }
    // A period above 1 is no fault: the shift wraps round the table.
    BRTable wide(BRTableType::zero, 0, 8);
    // The shift is 8 × 3 / 2 = 12 points, which wraps to 4.
    wide.pwm(2, 3.0f);
    for (float x : wide) EXPECT_TRUE(std::isfinite(x));
}

TEST(BRTableSynthesis, ReshapingAndMeasuring) {
    struct Normalize {
        std::vector<float> points, expected;
        const char* logged;
    };
    // The largest magnitude starts at -1, which is what an empty table logs. 1e-6 itself is not
    // above the threshold, so that table stays as it is. Dividing by the magnitude 4 and not by
    // the point -4 keeps the signs. The scaled results are exact in binary, so they can be
    // compared for equality.
    const Normalize cases[] = {
        {{0.5f, -0.25f}, {1, -0.5f}, "absMax = 0.5: NOW NORMALIZED"},
        {{0, 0}, {0, 0}, "absMax = 0.0: NOT NORMALIZED"},
        {{}, {}, "absMax = -1.0: NOT NORMALIZED"},
        {{1e-6f, -1e-7f}, {1e-6f, -1e-7f}, "absMax = 1e-06: NOT NORMALIZED"},
        {{-4, 2}, {-1, 0.5f}, "absMax = 4.0: NOW NORMALIZED"},
    };
    for (const auto& c : cases) {
        BRTable t(c.points);
        OSLogCapture capture;
        t.normalize();
        EXPECT_EQ(t.content(), c.expected);
        EXPECT_EQ(loggedLines(capture), std::vector<std::string>{c.logged});
    }

    BRTable odd(std::vector<float>{1, 2, 3}), even(std::vector<float>{1, 2, 3, 4});
    odd.reverse();
    even.reverse();
    EXPECT_EQ(odd.content(), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(even.content(), (std::vector<float>{4, 3, 2, 1}));

    BRTable signs(std::vector<float>{1, 0, -2});
    signs.invert();
    EXPECT_EQ(signs.content(), (std::vector<float>{-1, 0, 2}));
    // 0 and -0 compare equal, so the check above cannot see the flipped sign of the middle point.
    EXPECT_TRUE(std::signbit(signs[1]));

    struct Extremes {
        std::vector<float> points;
        float min, max, absMax;
    };
    // The starting values show through when no point passes them: points all above 999999 leave
    // the minimum at 999999, and points all below -999999 leave the maximum there.
    const Extremes extremes[] = {
        {{-2, 0.5f}, -2, 0.5f, 2},
        {{}, 999999, -999999, -1},
        {{2e6f, 3e6f}, 999999, 3e6f, 3e6f},
        {{-2e6f}, -2e6f, -999999, 2e6f},
    };
    for (const auto& e : extremes) {
        const auto m = BRTable(e.points).minMax();
        EXPECT_EQ(m.min, e.min);
        EXPECT_EQ(m.max, e.max);
        EXPECT_EQ(m.absMax, e.absMax);
    }

    BRTable ones(std::vector<float>{1, 1});
    // The third point of the longer table is ignored. The root is taken before dividing by the
    // count, so the result is √2 / 2 and not √(2 / 2) = 1.
    EXPECT_FLOAT_EQ(ones.msd(BRTable(std::vector<float>{0, 0, 5})), std::sqrt(2.0f) / 2);
    // An empty table divides 0 by 0. It is not refused, and the capture opened after it counts
    // just the refusal that follows.
    EXPECT_TRUE(std::isnan(BRTable(std::vector<float>{}).msd(ones)));
    OSLogCapture capture;
    EXPECT_TRUE(std::isnan(ones.msd(BRTable(std::vector<float>{1}))));
    EXPECT_EQ(loggedLines(capture).size(), 1u);
}

TEST(BRTableSynthesis, TablesGoToAndComeFromAudioFiles) {
    OSLogCapture capture;
    const URL missing = URL::fileURLWithPath(NSTemporaryDirectory() + "no-such-table.wav");
    EXPECT_FALSE(BRTable::fromAudioFile(missing));
    // If opening threw nothing, this text would remain and fail the comparison with the logged
    // line.
    std::string openError = "no error";
    try {
        BRAudioFile::forReading(missing);
    } catch (const NSError& error) {
        openError = error.localizedDescription();
    }
    // fromAudioFile must log the very message that opening the missing file throws, and nothing
    // else.
    EXPECT_EQ(loggedLines(capture), std::vector<std::string>{openError});

    BRTable t(std::vector<float>{0.25f, -0.5f, 1.0f, 0.0f, -1.0f});
    t.writeToAudioFile("x");
    const std::string path = NSTemporaryDirectory() + "x.caf";
    ASSERT_TRUE(FileManager::defaultManager().fileExists(path));
    auto back = BRTable::fromAudioFile(URL::fileURLWithPath(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->content(), t.content());
    // The file does not carry the kind: `t` is custom, but a table made from a file starts as a
    // sine and keeps that kind when its points are replaced.
    EXPECT_EQ(back->type(), BRTableType::sine);

    // Writing again replaces the file whole; only x.caf is left in the folder.
    BRTable shorter(std::vector<float>{0.5f});
    shorter.writeToAudioFile("x");
    // One point read back shows that none of the five older ones remain.
    EXPECT_EQ(BRTable::fromAudioFile(URL::fileURLWithPath(path))->content(), shorter.content());
    for (const auto& name : FileManager::defaultManager().contentsOfDirectory(NSTemporaryDirectory()))
        EXPECT_EQ(name.find(".x.caf"), std::string::npos) << name;

    // A failure is logged and rethrown, and leaves what was there.
    capture.clear();
    // A folder that already has the target's name makes the first write fail; the second name
    // leads out of the temporary folder.
    FileManager::defaultManager().createDirectory(NSTemporaryDirectory() + "taken.caf", true);
    EXPECT_THROW(t.writeToAudioFile("taken"), NSError);
    EXPECT_THROW(t.writeToAudioFile("../outside"), NSError);
    const auto lines = loggedLines(capture);
    // Searched for and not compared as a whole list, so other lines may be logged beside it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cannot write to taken"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cannot write to ../outside"), lines.end());
    EXPECT_EQ(BRTable::fromAudioFile(URL::fileURLWithPath(path))->content(), shorter.content());
    for (const auto& name : FileManager::defaultManager().contentsOfDirectory(NSTemporaryDirectory()))
        EXPECT_EQ(name.find(".taken.caf"), std::string::npos) << name;
    // Removes the folder and the file, so that neither is in the way when the test runs again.
    FileManager::defaultManager().removeItem(NSTemporaryDirectory() + "taken.caf");
    FileManager::defaultManager().removeItem(path);
}
