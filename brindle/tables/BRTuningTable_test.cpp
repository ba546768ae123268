/*
 * Checks the tuning table from its default state through retuning, scale builders and presets to
 * its use by a polyphonic node and by a second thread. Many tests are tables of cases, each run on
 * a new table that is set up, retuned and compared by frequency, master set and dictionary
 * entries. Where a call must leave the tuning alone, the table first gets a preset or another
 * temperament, so that a silent reset to the default would be noticed. Expected numbers are mostly
 * worked out by hand from the ratios. The tests that change the audio format or the shared node
 * table put the old value back.
 */
#include "brindle/tables/BRTuningTable.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
// The default frequency of note 60. Tests compare it exactly where the degree on that note is 1.0,
// since multiplying by 1 adds no rounding.
constexpr double kMiddleC = 261.6255653006;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The ratios 2^(j/n) for j from 0 to n - 1; the octave itself is not part of a master set.
std::vector<double> equalTempered(int n) {
    std::vector<double> set;
    for (int j = 0; j < n; ++j) set.push_back(std::exp2(j / static_cast<double>(n)));
    return set;
}

// The size check comes first so that the loop cannot run past the shorter list. It ends only this
// helper, not the calling test.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

// Everything a tuning shows: frequencies, master set and both dictionaries, by value.
struct Shown {
    BRTuningTableBase::TableData data;
    std::vector<double> masterSet;
    // Dictionary key, nearest equal-tempered note and pitch bend of each entry.
    std::vector<std::tuple<int, int, int>> bends;
    std::vector<std::tuple<int, int, double>> cents;
    // Memberwise and exact, without a tolerance, so equality means that the tuning was not touched
    // or was recomputed to identical values.
    bool operator==(const Shown&) const = default;
};

// Copies the contents of the dictionary entries, which are reached through pointers; comparing the
// pointers would test identity instead of value. Entries are collected in the order in which the
// dictionaries are walked.
Shown shown(const BRTuningTable& t) {
    Shown s{t.tableData(), t.masterSet(), {}, {}};
    for (const auto& [note, e] : t.etNNDictionary()) s.bends.emplace_back(note, e->nn(), e->pitchBend());
    for (const auto& [note, e] : t.delta12ETDictionary()) s.cents.emplace_back(note, e->nn(), e->cents());
    return s;
}
}  // namespace

// Pins down the defaults that the other tests build on: twelve equal steps, note 60 as the
// reference, and no deviation from equal temperament on any of the 128 notes.
TEST(BRTuningTable, ANewTableIsTwelveToneEqualTemperamentWithEveryNoteOnItsOwnKey) {
    BRTuningTable t;
    expectNear(t.masterSet(), equalTempered(12));
    EXPECT_EQ(t.npo(), 12);
    EXPECT_EQ(t.frequency(60), kMiddleC);
    // Nine semitones above the reference: 261.6256 × 2^(9/12) = 440.
    EXPECT_NEAR(t.frequency(69), 440.0, 1e-9);
    EXPECT_NEAR(t.frequency(127), 12543.85, 0.01);
    for (int i = 0; i < 128; ++i) {
        // Counting in `int` and converting inside the loop keeps the end condition simple and
        // prints the note as a number on failure.
        const auto note = static_cast<std::uint8_t>(i);
        auto bend = t.etNNPitchBend(note);
        auto cents = t.delta12ET(note);
        ASSERT_TRUE(bend && cents) << i;
        EXPECT_EQ(bend->nn(), i);
        EXPECT_EQ(bend->pitchBend(), 8191) << i;  // 0.5 × 16383 truncated
        EXPECT_EQ(cents->nn(), i);
        EXPECT_NEAR(cents->cents(), 0.0, 1e-9);
    }
    // In cents the default set is the even ladder 0, 100, up to 1100.
    const auto inCents = t.masterSetInCents();
    for (int j = 0; j < 12; ++j) EXPECT_NEAR(inCents[j], 100.0 * j, 1e-9);
    // The plain base is the concert-pitch table and has no master set.
    BRTuningTableBase base;
    // The base reaches the same pitches from the other side, with note 69 at 440 to within 1e-12
    // and middle C merely close to the constant.
    EXPECT_NEAR(base.frequency(69), 440.0, 1e-12);
    EXPECT_NEAR(base.frequency(60), kMiddleC, 1e-9);
    EXPECT_EQ(base.npo(), 12);

    // The limit is read once and kept, whatever the rate becomes.
    const double nyquist = BRTuningTableBase::NYQUIST();
    EXPECT_EQ(nyquist, 22050);
    // Kept so that the setting, which is shared by the whole process, can be restored below.
    const auto format = BRSettings::audioFormat();
    // Half of 96000 is 48000, so a limit that was read again would differ clearly from 22050.
    BRSettings::setAudioFormat(AVAudioFormat::standard(96000, 2));
    EXPECT_EQ(BRTuningTableBase::NYQUIST(), nyquist);
    BRSettings::setAudioFormat(format);
}

// Follows single notes from a setup to their frequency, nearest equal-tempered note, deviation and
// bend, including the notes that get no dictionary entry because they fall outside 0 to 127 or are
// silent.
TEST(BRTuningTable, NotesGetTheirFrequencyAndNearestEqualTemperedNote) {
    struct Entry {
        // The nearest equal-tempered note, counted from the table's own reference note and
        // frequency. Moving middle C to note 69 therefore gives nn 69 with 0 cents.
        int nn;
        double cents;
        // The position of the deviation in the bend range, scaled to 0 to 16383 and truncated.
        // With the default width of 100 cents, 38.71 cents gives (0.5 + 0.3871) × 16383, so 14533,
        // and -22.58 cents gives 4492.
        int bend;
    };
    struct Case {
        const char* name;
        // Runs on a new table before anything is read from it.
        std::function<void(BRTuningTable&)> setUp;
        std::uint8_t note;
        double frequency;
        std::optional<Entry> entry;  // none: no dictionary entries for the note
    };
    // A frequency above this limit is lowered to it. With the single ratio 1.0 each key is an
    // octave, so note 67 would be 128 × 261.6, about 33488 Hz.
    const double nyquist = BRTuningTableBase::NYQUIST();
    // In the one-ratio cases a step of one key is twelve semitones: 61 lands on nn 72, 54 on 60 -
    // 72 = -12 and 66 on 132, and the last two are off the grid. With 300, 400, 500 the lowest
    // folded ratio is 300/256 = 1.171875, or 274.58 cents, so note 60 is nearest to nn 63 at
    // -25.42.
    const Case cases[] = {
        {"31-tone, one step", [](BRTuningTable& t) { t.thirtyOneEqualTemperament(); }, 61,
         kMiddleC * std::exp2(1 / 31.0), Entry{60, 38.71, 14533}},
        {"31-tone, two steps", [](BRTuningTable& t) { t.thirtyOneEqualTemperament(); }, 62,
         kMiddleC * std::exp2(2 / 31.0), Entry{61, -22.58, 4492}},
        {"one ratio: octaves", [](BRTuningTable& t) { t.tuningTable({1.0}); }, 61, 2 * kMiddleC, Entry{72, 0, 8191}},
        {"one ratio: below the grid", [](BRTuningTable& t) { t.tuningTable({1.0}); }, 54, kMiddleC / 64, std::nullopt},
        {"one ratio: above the grid", [](BRTuningTable& t) { t.tuningTable({1.0}); }, 66, 64 * kMiddleC, std::nullopt},
        {"above NYQUIST", [](BRTuningTable& t) { t.tuningTable({1.0}); }, 67, nyquist, std::nullopt},
        {"three ratios", [](BRTuningTable& t) { t.tuningTable({300, 400, 500}); }, 60, 1.171875 * kMiddleC,
         Entry{63, -25.42, 4027}},
        {"silent", [](BRTuningTable& t) { t.setMiddleCFrequency(0); }, 60, 0, std::nullopt},
        {"negative reference", [](BRTuningTable& t) { t.setMiddleCFrequency(-5); }, 70, 0, std::nullopt},
        // A quarter tone above note 127 keeps nn 127 at exactly 50 cents: the bend's top.
        {"127.5 exactly",
         [](BRTuningTable& t) {
             // Putting the reference on the last note makes the ratio alone decide how far past
             // 127 the pitch lies; 2^(1/24) is 50 cents.
             t.setMiddleCFrequency(256);
             t.setMiddleCNoteNumber(127);
             t.tuningTable({std::exp2(1 / 24.0)});
         },
         127, 256 * std::exp2(1 / 24.0), Entry{127, 50, 16383}},
        {"127.6",
         [](BRTuningTable& t) {
             // Here the ratio is 60 cents, so the nearest note would be 128, and the note gets no
             // entries although it still has a frequency.
             t.setMiddleCFrequency(256);
             t.setMiddleCNoteNumber(127);
             t.tuningTable({std::exp2(1.2 / 24.0)});
         },
         127, 256 * std::exp2(1.2 / 24.0), std::nullopt},
        {"wide bend range",
         [](BRTuningTable& t) {
             // A width of 200 cents halves the effect of the same 50 cents: (0.5 + 50/200) × 16383
             // = 12287.25, truncated to 12287.
             t.setEtNNPitchBendRangeDown(-100);
             t.setEtNNPitchBendRangeUp(100);
             t.setMiddleCFrequency(256);
             t.setMiddleCNoteNumber(127);
             t.tuningTable({std::exp2(1 / 24.0)});
         },
         127, 256 * std::exp2(1 / 24.0), Entry{127, 50, 12287}},
        // Only the width of the range counts: a lopsided range of the same width bends alike.
        {"lopsided range",
         [](BRTuningTable& t) {
             // From -20 to 80 is again 100 cents wide, so the expected bend equals that of the
             // first 31-tone case.
             t.setEtNNPitchBendRangeDown(-20);
             t.setEtNNPitchBendRangeUp(80);
             t.thirtyOneEqualTemperament();
         },
         61, kMiddleC * std::exp2(1 / 31.0), Entry{60, 38.71, 14533}},
        {"reference note moved", [](BRTuningTable& t) { t.setMiddleCNoteNumber(69); }, 69, kMiddleC, Entry{69, 0, 8191}},
        {"reference frequency moved", [](BRTuningTable& t) { t.setMiddleCFrequency(440); }, 61,
         440 * std::exp2(1 / 12.0), Entry{61, 0, 8191}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BRTuningTable t;
        c.setUp(t);
        EXPECT_NEAR(t.frequency(c.note), c.frequency, 1e-9);
        // The single-note read and the whole-table read must agree exactly.
        EXPECT_EQ(t.tableData()[c.note], t.frequency(c.note));
        auto bend = t.etNNPitchBend(c.note);
        auto cents = t.delta12ET(c.note);
        // Both dictionaries cover the same notes, so a note has both entries or neither.
        EXPECT_EQ(t.etNNDictionary().size(), t.delta12ETDictionary().size());
        if (!c.entry) {
            EXPECT_FALSE(bend);
            EXPECT_FALSE(cents);
            continue;
        }
        // Needed before the dereferences below; a case with an entry cannot go on without both
        // objects.
        ASSERT_TRUE(bend && cents);
        EXPECT_EQ(bend->nn(), c.entry->nn);
        EXPECT_EQ(bend->pitchBend(), c.entry->bend);
        EXPECT_EQ(cents->nn(), c.entry->nn);
        // The expected cents are written with two decimals, which sets this tolerance.
        EXPECT_NEAR(cents->cents(), c.entry->cents, 0.01);
    }
}

// A list is either used completely or not at all: one zero, infinity or NaN rejects it even when
// the other values are fine. Accepted values lose their sign, are folded between 1 and 2 and
// sorted.
TEST(BRTuningTable, FrequencyListsAreFoldedSortedOrRejectedWhole) {
    struct Case {
        std::vector<double> input;
        int result;
        std::vector<double> masterSet;  // empty: the tuning stays
        // Null for accepted lists. A case with an empty `masterSet` must have a text here, because
        // a string is built from it.
        const char* logged;
    };
    // The first case divides by 256: 300, 400 and 500 become 1.171875, 1.5625 and 1.953125. In the
    // third, 5 folds to 1.25 twice and 0.75 is doubled to 1.5.
    const Case cases[] = {
        {{300, 400, 500}, 3, {1.171875, 1.5625, 1.953125}, nullptr},
        {{-3}, 1, {1.5}, nullptr},
        {{5, 1, 5, 0.75}, 4, {1, 1.25, 1.25, 1.5}, nullptr},  // duplicates kept
        {{}, 0, {}, "No input frequencies"},
        {{1, 0, 1.5}, 0, {}, "Invalid input frequencies"},
        {{1, kInf}, 0, {}, "Invalid input frequencies"},
        {{-kInf}, 0, {}, "Invalid input frequencies"},
        {{kNaN, 1.5}, 0, {}, "Invalid input frequencies"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        BRTuningTable t;
        t.presetPersian17NorthIndian01Kalyan();
        const Shown before = shown(t);
        // Opened after the preset, so only messages from the call under test are compared.
        OSLogCapture capture;
        EXPECT_EQ(t.tuningTable(c.input), c.result);
        if (c.masterSet.empty()) {
            EXPECT_EQ(loggedLines(capture), std::vector<std::string>{c.logged});
            EXPECT_TRUE(shown(t) == before);
        } else {
            EXPECT_TRUE(loggedLines(capture).empty());
            expectNear(t.masterSet(), c.masterSet);
            // Note 60 plays the lowest ratio of the sorted set, which need not be 1. The first
            // case therefore puts it above middle C.
            EXPECT_NEAR(t.frequency(60), c.masterSet[0] * kMiddleC, 1e-9);
        }
    }
}

// Goes step by step through one table, so each part relies on the state left by the part before
// it.
TEST(BRTuningTable, OutOfRangeNotesAndAnEmptyMasterSetChangeNothing) {
    BRTuningTable t;
    t.thirtyOneEqualTemperament();
    const Shown before = shown(t);
    // A note number of 128 or more reads as 0 and, in `setFrequency` below, writes nothing.
    EXPECT_EQ(t.frequency(128), 0);
    EXPECT_EQ(t.frequency(255), 0);
    t.setFrequency(1000, 200);
    EXPECT_TRUE(shown(t) == before);

    // One frequency changes and nothing else, not even the dictionaries.
    t.setFrequency(432, 69);
    // The snapshot is edited by hand to hold exactly the one permitted difference. It also serves
    // as the expected state further down.
    Shown expected = before;
    expected.data[69] = 432;
    EXPECT_TRUE(shown(t) == expected);

    // An empty master set, only reachable directly, has nothing to repeat.
    t.setMasterSet({});
    EXPECT_EQ(t.npo(), 0);
    OSLogCapture capture;
    // This call and the next setter each try to recompute the table and find nothing to repeat,
    // which accounts for the two log lines. The 432 on note 69 survives both.
    t.updateTuningTableFromMasterSet();
    t.setMiddleCFrequency(300);
    expected.masterSet.clear();
    EXPECT_EQ(t.tableData(), expected.data);
    EXPECT_TRUE(shown(t).bends == expected.bends && shown(t).cents == expected.cents);
    // The setting is stored even though the frequencies could not follow it.
    EXPECT_EQ(t.middleCFrequency(), 300);
    EXPECT_EQ(loggedLines(capture), (std::vector<std::string>{"Empty master set: tuning unchanged",
                                                              "Empty master set: tuning unchanged"}));
    // The next recomputation with a master set takes the stored setting.
    t.setMasterSet({1.0, 1.5});
    // Note 61 is the second degree: 300 × 1.5 = 450, using the reference frequency set while the
    // master set was empty.
    t.updateTuningTableFromMasterSet();
    EXPECT_EQ(t.frequency(61), 450);
}

TEST(BRTuningTable, TwelveToneDeviationsDetuneEveryOctaveOfADegree) {
    BRTuningTable plain, zeros;
    // Starting from another temperament shows that the deviations replace the current tuning
    // instead of bending it: twelve zeros bring back the default exactly.
    zeros.thirtyOneEqualTemperament();
    zeros.tuning12ETDeviation(std::vector<double>(12, 0.0));
    EXPECT_TRUE(shown(zeros) == shown(plain));

    BRTuningTable t;
    std::vector<double> deviation(12, 0.0);
    // Index 1 is the degree one semitone above the reference note.
    deviation[1] = 10;
    t.tuning12ETDeviation(deviation);
    // These notes all lie a whole number of octaves from 61, at both ends of the table and around
    // the middle, so all five must rise by the same 10 cents.
    for (std::uint8_t note : {1, 49, 61, 73, 121}) {
        EXPECT_NEAR(t.frequency(note), plain.frequency(note) * std::exp2(10 / 1200.0), 1e-9) << int(note);
        EXPECT_NEAR(t.delta12ET(note)->cents(), 10, 1e-9);
    }
    // The neighbouring degree has deviation 0 and stays where it was.
    EXPECT_NEAR(t.frequency(62), plain.frequency(62), 1e-9);

    const Shown before = shown(t);
    OSLogCapture capture;
    // A list of any size other than 12 is refused; eleven nonzero values would be easy to spot if
    // they had been applied.
    t.tuning12ETDeviation(std::vector<double>(11, 5.0));
    EXPECT_EQ(loggedLines(capture), std::vector<std::string>{"user error: centsArray must have 12 elements"});
    EXPECT_TRUE(shown(t) == before);
}

// Moving the octave number leaves the frequencies alone; the setter stores a value that can be
// read back.
TEST(BRTuningTable, OctaveSettingIsStoredOnly) {
    BRTuningTable t;
    const auto data = t.tableData();
    t.setMiddleCOctave(3);
    EXPECT_EQ(t.middleCOctave(), 3);
    EXPECT_EQ(t.tableData(), data);
}

// Runs each builder on a table holding Kalyan and checks both the returned count and the resulting
// set. The two are separate: a hexany with a zero factor returns 6 although its list is rejected
// and the tuning stays.
TEST(BRTuningTableScales, BuildersSetTheirScalesAndReturnTheirFixedCount) {
    // The fifth as a fraction of an octave, about 0.585, which is the unit `momentOfSymmetry`
    // takes for its generator.
    const double fifth = std::log2(1.5);
    struct Case {
        const char* name;
        std::function<int(BRTuningTable&)> build;
        int result;
        std::vector<double> masterSet;  // empty: the tuning stays (Kalyan)
    };
    // Half an octave as a ratio. Generator 0.5 alternates between 1 and this value, so five
    // degrees sort to three ones and two of these.
    const double r2 = std::sqrt(2.0);
    // For the hexany of 1, 3, 5, 7 the pair products 3, 5, 7, 15, 21, 35 fold to 1.5, 1.25, 1.75,
    // 1.875, 1.3125 and 1.09375, then get sorted. In the fifths cases, pivoting on the fifth turns
    // the old 1/1 into 1/1.5, doubled to 4/3, which takes the place of 729/512. Generators outside
    // 0 to 1 are clamped, and NaN counts as 0, so every degree becomes 1.
    const Case cases[] = {
        {"12-tone", [](BRTuningTable& t) { return t.twelveToneEqualTemperament(); }, 12, equalTempered(12)},
        {"5-tone", [](BRTuningTable& t) { return t.equalTemperament(5); }, 5, equalTempered(5)},
        {"0-tone", [](BRTuningTable& t) { return t.equalTemperament(0); }, 0, {}},
        {"negative", [](BRTuningTable& t) { return t.equalTemperament(-3); }, 0, {}},
        {"hexany", [](BRTuningTable& t) { return t.hexany(1, 3, 5, 7); }, 6, {1.09375, 1.25, 1.3125, 1.5, 1.75, 1.875}},
        {"hexany with a zero", [](BRTuningTable& t) { return t.hexany(0, 3, 5, 7); }, 6, {}},
        {"major tetrany", [](BRTuningTable& t) { return t.majorTetrany(1, 3, 5, 7); }, 4, {1, 1.25, 1.5, 1.75}},
        // 15, 21, 35 and 105 folded.
        {"minor tetrany", [](BRTuningTable& t) { return t.minorTetrany(1, 3, 5, 7); }, 4,
         {1.09375, 1.3125, 1.640625, 1.875}},
        {"pentatonic fifths", [&](BRTuningTable& t) { return t.momentOfSymmetry(fifth, 5, 0); }, 7,
         {1, 9 / 8.0, 81 / 64.0, 729 / 512.0, 1.5, 27 / 16.0, 243 / 128.0}},
        {"mode on the fifth", [&](BRTuningTable& t) { return t.momentOfSymmetry(fifth, 5, 1); }, 7,
         {1, 9 / 8.0, 81 / 64.0, 4 / 3.0, 1.5, 27 / 16.0, 243 / 128.0}},
        {"generator 0", [](BRTuningTable& t) { return t.momentOfSymmetry(0, 4, 2); }, 4, {1, 1, 1, 1}},
        {"generator above 1", [](BRTuningTable& t) { return t.momentOfSymmetry(1.5, 3, 0); }, 3, {1, 1, 1}},
        {"generator below 0", [](BRTuningTable& t) { return t.momentOfSymmetry(-2, 2, 0); }, 2, {1, 1}},
        {"generator NaN", [](BRTuningTable& t) { return t.momentOfSymmetry(kNaN, 2, 0); }, 2, {1, 1}},
        {"generator 0.5", [](BRTuningTable& t) { return t.momentOfSymmetry(0.5, 4, 0); }, 5, {1, 1, 1, r2, r2}},
        {"level 0", [&](BRTuningTable& t) { return t.momentOfSymmetry(fifth, 0, 0); }, 0, {}},
        {"negative level", [&](BRTuningTable& t) { return t.momentOfSymmetry(fifth, -4, 0); }, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BRTuningTable t;
        t.presetPersian17NorthIndian01Kalyan();
        const Shown before = shown(t);
        EXPECT_EQ(c.build(t), c.result);
        if (c.masterSet.empty()) {
            EXPECT_TRUE(shown(t) == before);
        } else {
            // Looser than the default tolerance, leaving room for rounding in the powers of two
            // and the division by the pivot.
            expectNear(t.masterSet(), c.masterSet, 1e-9);
        }
    }
}

// Covers the two integer arguments: how the level decides the number of notes, and how the mode is
// limited to the degrees that exist.
TEST(BRTuningTableScales, MomentOfSymmetryLevelsAndModes) {
    const double fifth = std::log2(1.5);
    // For a fifth the mediants are 1/1, 1/2, 2/3, 3/5, 4/7, 7/12 and 10/17, and the last
    // denominator reached is the note count. Level 9 is clamped to 7 and so also gives 17.
    const std::pair<int, int> levels[] = {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 7}, {6, 12}, {7, 17}, {9, 17}};
    for (auto [level, n] : levels) {
        BRTuningTable t;
        EXPECT_EQ(t.momentOfSymmetry(fifth, level, 0), n) << level;
        EXPECT_EQ(t.npo(), n);
    }
    // A mode beyond the last degree pivots on it; a negative one on the first.
    auto mode = [&](int murchana) {
        // A new table for each mode, so that the results compared below do not depend on one
        // another.
        BRTuningTable t;
        t.momentOfSymmetry(fifth, 5, murchana);
        return t.masterSet();
    };
    EXPECT_EQ(mode(99), mode(6));
    EXPECT_EQ(mode(-5), mode(0));
    // Guards the two checks above, which would also pass if the mode had no effect at all. The
    // pivot is picked in generator order, before sorting, so mode 6 pivots on the sixth stacked
    // fifth.
    EXPECT_NE(mode(6), mode(0));
}

// Spells out every scale again as fractions, independently of the position rows used by the
// presets, so a wrong position shows up as a wrong ratio under the preset's name.
TEST(BRTuningTablePresets, EveryPresetSetsItsScale) {
    using Preset = int (BRTuningTable::*)();
    struct Case {
        const char* name;
        // A pointer to a member function, called further down on each case's own table.
        Preset preset;
        int result;
        std::vector<double> masterSet;
    };
    // The expected sets are sorted and folded. The bagpipe numbers divided by 32, with 171 divided
    // by 128, give the decimals listed, and the recurrence scale is folded in the same way.
    const Case cases[] = {
        {"00_17", &BRTuningTable::presetPersian17NorthIndian00_17, 17,
         {1, 135 / 128.0, 10 / 9.0, 9 / 8.0, 1215 / 1024.0, 5 / 4.0, 81 / 64.0, 4 / 3.0, 45 / 32.0, 729 / 512.0,
          3 / 2.0, 405 / 256.0, 5 / 3.0, 27 / 16.0, 16 / 9.0, 15 / 8.0, 243 / 128.0}},
        {"Kalyan", &BRTuningTable::presetPersian17NorthIndian01Kalyan, 7,
         {1, 9 / 8.0, 5 / 4.0, 45 / 32.0, 3 / 2.0, 5 / 3.0, 15 / 8.0}},
        {"Bilawal", &BRTuningTable::presetPersian17NorthIndian02Bilawal, 7,
         {1, 9 / 8.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 27 / 16.0, 15 / 8.0}},
        {"Khamaj", &BRTuningTable::presetPersian17NorthIndian03Khamaj, 7,
         {1, 9 / 8.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 5 / 3.0, 16 / 9.0}},
        {"KafiOld", &BRTuningTable::presetPersian17NorthIndian04KafiOld, 7,
         {1, 10 / 9.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 5 / 3.0, 16 / 9.0}},
        {"Kafi", &BRTuningTable::presetPersian17NorthIndian05Kafi, 7,
         {1, 9 / 8.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 27 / 16.0, 16 / 9.0}},
        {"Asawari", &BRTuningTable::presetPersian17NorthIndian06Asawari, 7,
         {1, 9 / 8.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 16 / 9.0}},
        {"Bhairavi", &BRTuningTable::presetPersian17NorthIndian07Bhairavi, 7,
         {1, 135 / 128.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 16 / 9.0}},
        {"Marwa", &BRTuningTable::presetPersian17NorthIndian08Marwa, 7,
         {1, 135 / 128.0, 5 / 4.0, 45 / 32.0, 3 / 2.0, 5 / 3.0, 15 / 8.0}},
        {"Purvi", &BRTuningTable::presetPersian17NorthIndian09Purvi, 7,
         {1, 135 / 128.0, 5 / 4.0, 45 / 32.0, 3 / 2.0, 405 / 256.0, 15 / 8.0}},
        {"Lalit2", &BRTuningTable::presetPersian17NorthIndian10Lalit2, 7,
         {1, 135 / 128.0, 5 / 4.0, 4 / 3.0, 45 / 32.0, 5 / 3.0, 15 / 8.0}},
        {"Todi", &BRTuningTable::presetPersian17NorthIndian11Todi, 7,
         {1, 135 / 128.0, 1215 / 1024.0, 45 / 32.0, 3 / 2.0, 405 / 256.0, 15 / 8.0}},
        {"Lalit", &BRTuningTable::presetPersian17NorthIndian12Lalit, 7,
         {1, 135 / 128.0, 5 / 4.0, 4 / 3.0, 45 / 32.0, 405 / 256.0, 15 / 8.0}},
        {"NoName", &BRTuningTable::presetPersian17NorthIndian13NoName, 7,
         {1, 135 / 128.0, 1215 / 1024.0, 45 / 32.0, 3 / 2.0, 405 / 256.0, 16 / 9.0}},
        {"AnandBhairav", &BRTuningTable::presetPersian17NorthIndian14AnandBhairav, 7,
         {1, 135 / 128.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 5 / 3.0, 15 / 8.0}},
        {"Bhairav", &BRTuningTable::presetPersian17NorthIndian15Bhairav, 7,
         {1, 135 / 128.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 15 / 8.0}},
        {"JogiyaTodi", &BRTuningTable::presetPersian17NorthIndian16JogiyaTodi, 7,
         {1, 135 / 128.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 15 / 8.0}},
        {"Madhubanti", &BRTuningTable::presetPersian17NorthIndian17Madhubanti, 7,
         {1, 9 / 8.0, 1215 / 1024.0, 45 / 32.0, 3 / 2.0, 5 / 3.0, 15 / 8.0}},
        {"NatBhairav", &BRTuningTable::presetPersian17NorthIndian18NatBhairav, 7,
         {1, 9 / 8.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 15 / 8.0}},
        {"AhirBhairav", &BRTuningTable::presetPersian17NorthIndian19AhirBhairav, 7,
         {1, 135 / 128.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 5 / 3.0, 16 / 9.0}},
        {"ChandraKanada", &BRTuningTable::presetPersian17NorthIndian20ChandraKanada, 7,
         {1, 9 / 8.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 15 / 8.0}},
        {"BasantMukhari", &BRTuningTable::presetPersian17NorthIndian21BasantMukhari, 7,
         {1, 135 / 128.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 16 / 9.0}},
        {"Champakali", &BRTuningTable::presetPersian17NorthIndian22Champakali, 7,
         {1, 9 / 8.0, 81 / 64.0, 45 / 32.0, 3 / 2.0, 27 / 16.0, 16 / 9.0}},
        {"Patdeep", &BRTuningTable::presetPersian17NorthIndian23Patdeep, 7,
         {1, 9 / 8.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 27 / 16.0, 15 / 8.0}},
        {"MohanKauns", &BRTuningTable::presetPersian17NorthIndian24MohanKauns, 7,
         {1, 9 / 8.0, 5 / 4.0, 4 / 3.0, 3 / 2.0, 405 / 256.0, 16 / 9.0}},
        {"Parameswari", &BRTuningTable::presetPersian17NorthIndian25Parameswari, 7,
         {1, 135 / 128.0, 1215 / 1024.0, 4 / 3.0, 3 / 2.0, 5 / 3.0, 16 / 9.0}},
        {"khiasmos22Indian", &BRTuningTable::khiasmos22Indian, 22,
         {1, 256 / 243.0, 16 / 15.0, 10 / 9.0, 9 / 8.0, 32 / 27.0, 6 / 5.0, 5 / 4.0, 81 / 64.0, 4 / 3.0, 27 / 20.0,
          45 / 32.0, 729 / 512.0, 3 / 2.0, 128 / 81.0, 8 / 5.0, 5 / 3.0, 27 / 16.0, 16 / 9.0, 9 / 5.0, 15 / 8.0,
          243 / 128.0}},
        {"RecurrenceRelation01", &BRTuningTable::presetRecurrenceRelation01, 7,
         {1, 1.0625, 1.25, 1.3125, 1.5, 1.625, 1.71875}},
        {"HighlandBagPipes", &BRTuningTable::presetHighlandBagPipes, 7,
         {1, 1.125, 1.21875, 1.3359375, 1.5, 1.625, 1.78125}},
        {"DiaphonicTetrachord", &BRTuningTable::presetDiaphonicTetrachord, 7,
         {1, 27 / 26.0, 9 / 8.0, 4 / 3.0, 18 / 13.0, 3 / 2.0, 27 / 16.0}},
    };
    // Taken before the presets run, so that the comparison at the end shows that none of them
    // replaced the list.
    const std::vector<double>* list = &BRTuningTable::persian17NorthIndianMasterSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BRTuningTable t;
        EXPECT_EQ((t.*c.preset)(), c.result);
        // The returned count and the size of the set now in the table must agree.
        EXPECT_EQ(t.npo(), c.result);
        // Only a few rounding units wide for values between 1 and 2, because the expected numbers
        // are written as the same simple fractions.
        expectNear(t.masterSet(), c.masterSet, 1e-15);
    }
    // The 17-ratio list is made once and kept.
    EXPECT_EQ(&BRTuningTable::persian17NorthIndianMasterSet(), list);
    EXPECT_EQ(list->size(), 17u);
}

// Ties a scale to the keyboard: the degrees go on successive notes upward from 60 and repeat every
// seven keys, so 67 is an octave up and 53 an octave down.
TEST(BRTuningTablePresets, PresetsPlayAroundMiddleC) {
    BRTuningTable t;
    t.presetPersian17NorthIndian01Kalyan();
    EXPECT_EQ(t.frequency(60), kMiddleC);
    EXPECT_NEAR(t.frequency(61), kMiddleC * 9 / 8, 1e-9);
    EXPECT_NEAR(t.frequency(67), kMiddleC * 2, 1e-9);
    EXPECT_NEAR(t.frequency(53), kMiddleC / 2, 1e-9);
    t.presetHighlandBagPipes();
    EXPECT_EQ(t.frequency(60), kMiddleC);
    EXPECT_NEAR(t.frequency(61), kMiddleC * 1.125, 1e-9);
    EXPECT_NEAR(t.frequency(62), kMiddleC * 1.21875, 1e-9);
}

namespace {
// A node that keeps the frequencies it is asked to play, which shows what the base class looked up
// in the shared table.
class RecordingVoice : public BRPolyphonicNode {
public:
    using BRPolyphonicNode::play;
    // Declaring this overload would hide the others inherited under the same name, and the test
    // calls one of those; hence the using-declaration above.
    void play(std::uint8_t, std::uint8_t, double frequency, std::uint8_t) override { heard.push_back(frequency); }
    std::vector<double> heard;
};
}  // namespace

// Follows an import all the way to the sound: a file is read into the table shared by the nodes,
// and a voice created before the import must play the new tuning.
TEST(BRTuningTableSharing, APolyphonicNodePlaysTheSharedTableAfterAScalaImport) {
    const std::string path = NSTemporaryDirectory() + "shared-tuning.scl";
    FileManager::defaultManager().writeFileAtomically(path, "! test\nfifths\n2\n3/2\n2/1\n");
    // The table is shared by all polyphonic nodes, so the old one is kept and put back at the end;
    // otherwise later users of the nodes would hear this scale.
    auto previous = BRPolyphonicNode::tuningTable();
    BRPolyphonicNode::setTuningTable(std::make_shared<BRTuningTable>());
    auto voice = BRPolyphonicNode::make<RecordingVoice>();
    // Two degrees, 1.0 and 3/2, because the closing 2/1 is dropped.
    EXPECT_EQ(BRPolyphonicNode::tuningTable()->scalaFile(path), 2);
    // The typed zero and the trailing 0.0 select the inherited overload that takes no frequency.
    // With two degrees per octave, note 61 plays 3/2 and note 62 is already the octave.
    voice->play(61, 100, std::uint8_t{0}, 0.0);
    voice->play(62, 100, std::uint8_t{0}, 0.0);
    voice->play(130, 100, std::uint8_t{0}, 0.0);  // past the table: not played
    EXPECT_EQ(voice->heard, (std::vector<double>{kMiddleC * 1.5, kMiddleC * 2}));
    BRPolyphonicNode::setTuningTable(previous);
    FileManager::defaultManager().removeItem(path);
}

// One thread reads without pause while the main thread switches between two tunings. Each read
// must match one of the two completely, and reading must not allocate.
TEST(BRTuningTableSharing, ReadersDuringRetunesSeeOneWholeTuningWithoutAllocating) {
    BRTuningTable twelve, kalyan;
    kalyan.presetPersian17NorthIndian01Kalyan();
    // The only two states a reader may see. Comparing them exactly works because each retune
    // computes the same values again.
    const auto a = twelve.tableData(), b = kalyan.tableData();

    // Starts with the default tuning, which equals `a`, so even a read before the first retune is
    // a valid one.
    BRTuningTable shared;
    std::atomic<bool> done{false};
    // `halves` counts reads that match neither tuning, and `reads` tells the writer how far the
    // reader has got.
    std::atomic<int> halves{0}, reads{0};
    // A plain variable is enough: the reader writes it once before ending, and it is read only
    // after the join.
    std::size_t allocations = 0;
    std::thread reader([&] {
        // Created inside the reader thread, around its loop. The retunes on the main thread build
        // vectors meanwhile, so the zero expected below concerns the reader.
        AllocationCounter counter;
        while (!done.load()) {
            const auto seen = shared.tableData();
            if (seen != a && seen != b) halves.fetch_add(1);
            // Checked separately from the table copy, because a retune may fall between the two
            // reads and make them come from different tunings.
            const double f = shared.frequency(61);
            if (f != a[61] && f != b[61]) halves.fetch_add(1);
            reads.fetch_add(1);
        }
        allocations = counter.count();
    });
    // At least 400 retunes, and more until the reader has finished 1000 rounds, so the test cannot
    // end before the two threads have overlapped.
    for (int i = 0; i < 400 || reads.load() < 1000; ++i) {
        if (i % 2 == 0) {
            shared.presetPersian17NorthIndian01Kalyan();
        } else {
            shared.twelveToneEqualTemperament();
        }
    }
    // Must come before the join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(halves.load(), 0);
    EXPECT_EQ(allocations, 0u);
}
