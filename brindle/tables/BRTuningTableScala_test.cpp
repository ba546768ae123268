/*
 * Checks the Scala reader at two levels: `frequencies`, which turns text into a list of ratios,
 * and `scalaFile`, which reads a file and passes that list on to the table. Log lines are compared
 * along with results, since they tell a skipped line from an abandoned file. The file tests start
 * from the Kalyan preset, so that a tuning changed by a failed import would show up. The last test
 * feeds in many damaged copies of one good file and checks that result, list and table agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/tables/BRTuningTable.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
// Converts cents to a frequency ratio as the reader does: 1200 gives 2, and 100 gives about
// 1.0595.
double cents(double c) { return std::exp2(c / 1200.0); }

// The list expected from a twelve-step file: 1.0, then 100 to 1100 cents. The octave is absent
// because the reader drops 2/1 and 1200 cents.
std::vector<double> twelveCents() {
    std::vector<double> list{1.0};
    for (int i = 1; i < 12; ++i) list.push_back(cents(100.0 * i));
    return list;
}

// Builds a complete file whose closing octave is `last`, so that the ratio and the cents spelling
// can be compared. With CR LF as `newline`, the reader sees an empty line after each real one and
// skips it.
std::string twelveNoteFile(const std::string& last, const std::string& newline = "\n") {
    std::string text = "! equal.scl" + newline + "!" + newline + "Twelve equal steps" + newline + " 12" + newline +
                       "!" + newline;
    // The ".0" matters: a pitch with a point is read as cents, while a bare "100" would be the
    // ratio 100.
    for (int i = 1; i < 12; ++i) text += " " + std::to_string(100 * i) + ".0" + newline;
    return text + " " + last + newline;
}

// The line the reader logs at the end of each successful parse.
std::string frequenciesLine(const std::vector<double>& list) { return "frequencies: " + swiftDescription(list); }

// Logged last whenever a file is abandoned, after the line that names the cause.
const std::string kFatal = "FATAL ERROR: cannot parse Scala file";

// Googletest makes a new fixture object for each test, so `table` starts out with the default
// tuning every time.
struct Scala : ::testing::Test {
    std::string path(const std::string& name) { return NSTemporaryDirectory() + name; }
    void write(const std::string& name, const std::string& contents) {
        // Binary mode writes line breaks and invalid bytes unchanged. The temporary stream closes
        // at the end of the statement, so the file is complete before it is read back.
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << contents;
    }
    BRTuningTable table;
};
}  // namespace

TEST_F(Scala, TextsGiveTheirRatiosInFileOrderWithTheirLogLines) {
    struct Case {
        const char* name;
        std::string text;
        // None means that the reader abandoned the text.
        std::optional<std::vector<double>> list;
        std::vector<std::string> logged;  // empty: just the "frequencies: " line of the list
    };
    // Too long for 64 bits, so it is not accepted as a count. It then goes through as a pitch,
    // does not fit there either and is skipped without a log line, leaving just the 3/2.
    const std::string thirtyDigits(30, '7');
    // Some results follow from the order of the reader's checks. "-3/2" matches only as "-3",
    // because the ratio pattern takes no sign, and a whole number below 1 abandons the file. "12
    // notes" is not a pure integer, so it becomes the pitch 12 and the next line, "3", supplies
    // the count. With an empty first line, "12" is taken as the description, and the expected
    // count stays at 1.
    const Case cases[] = {
        {"twelve ending in 2/1", twelveNoteFile("2/1"), twelveCents(), {}},
        {"twelve ending in 1200.0", twelveNoteFile("1200.0"), twelveCents(), {}},
        {"twelve with CR LF", twelveNoteFile("2/1", "\r\n"), twelveCents(), {}},
        {"ratio then comment", "d\n1\n3/2 ! fifth\n", std::vector<double>{1.0, 1.5}, {"frequencies: [1.0, 1.5]"}},
        {"cents after blanks or before a comment", "d\n2\n   701.955\n701.955 ! fifth\n",
         std::vector<double>{1.0, cents(701.955), cents(701.955)}, {}},
        {"trailing point and leading point", "d\n2\n100.\n.5\n", std::vector<double>{1.0, cents(100), cents(0.5)}, {}},
        {"negative cents use the magnitude", "d\n2\n-100.0\n-.5\n", std::vector<double>{1.0, cents(100), cents(0.5)},
         {}},
        {"zero and whole-octave cents are dropped", "d\n3\n0.0\n-1200.0\n1200.\n", std::vector<double>{1.0}, {}},
        {"whole numbers", "d\n3\n5\n1\n2\n", std::vector<double>{1.0, 5.0}, {"frequencies: [1.0, 5.0]"}},
        {"another period is a degree", "d\n1\n3/1\n", std::vector<double>{1.0, 3.0}, {}},
        {"zero numerator", "d\n1\n0/5\n", std::vector<double>{1.0, 0.0}, {}},
        {"negative ratio", "d\n1\n-3/2\n", std::nullopt, {"ERROR: invalid ratio: -3", kFatal}},
        {"whole zero", "d\n1\n0\n", std::nullopt, {"ERROR: invalid ratio: 0", kFatal}},
        {"zero denominator", "d\n1\n3/0\n", std::nullopt, {"ERROR: invalid ratio: 3/0", kFatal}},
        {"denominator beyond 64 bits", "d\n1\n3/99999999999999999999\n", std::nullopt,
         {"ERROR: invalid ratio: 3/99999999999999999999", kFatal}},
        {"numerator beyond 64 bits counts as 0", "d\n1\n99999999999999999999/2\n", std::vector<double>{1.0, 0.0}, {}},
        {"count 0", "d\n0\n", std::nullopt, {"ERROR: number of notes in scala file: 0", kFatal}},
        {"count 200", "d\n+200\n", std::nullopt, {"ERROR: number of notes in scala file: 200", kFatal}},
        {"count with a word is a pitch", "d\n12 notes\n3\n3/2\n", std::vector<double>{1.0, 12.0, 1.5}, {}},
        {"count of thirty digits is a pitch that does not fit", "d\n" + thirtyDigits + "\n3/2\n",
         std::vector<double>{1.0, 1.5}, {}},
        {"cents that overflow", "d\n1\n" + std::string(400, '9') + ".0\n",
         std::vector<double>{1.0, std::numeric_limits<double>::infinity()}, {"frequencies: [1.0, inf]"}},
        {"empty description line", "\n12\n100.0\n200.0\n", std::vector<double>{1.0, cents(100), cents(200)},
         {"actual frequency cont: 2 > frequency count: 1", frequenciesLine({1.0, cents(100), cents(200)})}},
        {"more degrees than the count", "d\n-1\n3/2\n", std::vector<double>{1.0, 1.5},
         {"actual frequency cont: 1 > frequency count: -1", "frequencies: [1.0, 1.5]"}},
        {"unreadable pitch", "d\n2\nabc\n+5\n3/2\n", std::vector<double>{1.0, 1.5},
         {"ERROR: error parsing: abc", "ERROR: error parsing: +5", "frequencies: [1.0, 1.5]"}},
        {"comments only", "! one\n  ! two\n", std::vector<double>{1.0}, {"frequencies: [1.0]"}},
        {"nothing", "", std::vector<double>{1.0}, {"frequencies: [1.0]"}},
        {"unicode breaks and spaces",
         "d\xE2\x80\xA8\xE3\x80\x80 2\xC2\x85\t3/2\xE2\x80\x83\xC2\xA0\v\f5/4\xE2\x80\xA9", std::vector<double>{1.0, 1.5, 1.25},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OSLogCapture capture;
        const auto list = table.frequencies(c.text);
        // Stops the test on a mismatch, so that the comparison below never dereferences an empty
        // `c.list`.
        ASSERT_EQ(list.has_value(), c.list.has_value());
        if (list) {
            ASSERT_EQ(list->size(), c.list->size());
            for (std::size_t i = 0; i < list->size(); ++i) EXPECT_DOUBLE_EQ((*list)[i], (*c.list)[i]) << i;
        }
        // A case without log lines must have a list, because the expected line is built from it.
        // Abandoned cases therefore spell out their lines.
        const auto expected = c.logged.empty() ? std::vector<std::string>{frequenciesLine(*c.list)} : c.logged;
        EXPECT_EQ(loggedLines(capture), expected);
    }
    // No text at all gives no list and logs nothing, unlike an empty text, which gives the list
    // with 1.0 alone.
    OSLogCapture capture;
    EXPECT_FALSE(table.frequencies(std::nullopt));
    EXPECT_TRUE(loggedLines(capture).empty());
}

TEST_F(Scala, FilesSetTheTuningOnlyWhenTheyReadWhole) {
    // Keeps the default twelve-tone tuning, for comparison with the imported twelve-step file at
    // the end.
    BRTuningTable plain;
    table.presetPersian17NorthIndian01Kalyan();
    const auto kalyan = table.tableData();
    struct Case {
        const char* name;
        std::string contents;  // empty: no file
        // None when the file is unreadable or abandoned; 0 when it parsed but the table rejected
        // the list, as with 0/5 or infinite cents.
        std::optional<int> result;
        std::vector<std::string> logged;  // from the reader's last line on
    };
    const Case cases[] = {
        {"missing", "", std::nullopt, {"can't read filePath: " + path("missing.scl")}},
        {"not UTF-8", "d\n1\n3/2\n\xFF\xFE\n", std::nullopt, {"can't read filePath: " + path("not UTF-8.scl")}},
        {"abandoned", "d\n0\n", std::nullopt, {"ERROR: number of notes in scala file: 0", kFatal}},
        {"rejected by the table", "d\n1\n0/5\n", 0, {"frequencies: [1.0, 0.0]", "Invalid input frequencies"}},
        {"overflowing cents", "d\n1\n" + std::string(400, '9') + ".0\n", 0,
         {"frequencies: [1.0, inf]", "Invalid input frequencies"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".scl";
        if (!c.contents.empty()) write(name, c.contents);
        OSLogCapture capture;
        EXPECT_EQ(table.scalaFile(path(name)), c.result);
        EXPECT_EQ(loggedLines(capture), c.logged);
        EXPECT_EQ(table.tableData(), kalyan);
    }
    // Twelve degrees come from 1.0 plus eleven cents lines, as the closing 2/1 is dropped. Every
    // note must then match the default tuning.
    write("twelve.scl", twelveNoteFile("2/1"));
    EXPECT_EQ(table.scalaFile(path("twelve.scl")), 12);
    for (int note = 0; note < 128; ++note) EXPECT_NEAR(table.frequency(note), plain.frequency(note), 1e-9);
}

TEST_F(Scala, DamagedFilesNeverCrashAndChangeTheTuningOnlyWhenRead) {
    const std::string good = "! x.scl\n!\nTest\n 3\n!\n 701.955\n 5/4\n 2/1\n";
    std::vector<std::string> variants;
    // Every prefix is tried, from the empty text up to the whole file.
    for (std::size_t n = 0; n <= good.size(); ++n) variants.push_back(good.substr(0, n));
    // Each of the 39 bytes is replaced in turn by 12 values that matter to the parser or to UTF-8,
    // which together with the 40 prefixes makes 508 variants.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (char b : {'\0', '\xFF', '\xC2', '/', '.', '\n', '\r', '-', '0', '9', ' ', '!'}) {
            std::string changed = good;
            changed[i] = b;
            variants.push_back(changed);
        }
    }
    OSLogCapture capture;
    for (const auto& text : variants) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // Restored for each variant, since the one before may have imported a tuning.
        table.presetPersian17NorthIndian01Kalyan();
        const auto before = table.tableData();
        const auto beforeSet = table.masterSet();
        write("damaged.scl", text);
        const auto result = table.scalaFile(path("damaged.scl"));
        // Parsed again without the file step. `frequencies` does no UTF-8 check, so it can return
        // a list where `scalaFile` returned none; the list is therefore required only after a
        // successful import.
        const auto list = table.frequencies(text);
        if (!result || *result == 0) {
            EXPECT_EQ(table.tableData(), before);
            EXPECT_EQ(table.masterSet(), beforeSet);
        } else {
            ASSERT_TRUE(list);
            EXPECT_EQ(*result, static_cast<int>(list->size()));
            EXPECT_EQ(table.npo(), *result);
        }
        capture.clear();
    }
}
