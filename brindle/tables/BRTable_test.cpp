/*
 * Checks the points that the kinds of wave table generate, their phase and collection behaviour,
 * their JSON coding, and tables filled from audio files. Small tables are compared with
 * written-out values, large ones at landmarks or against an unshifted twin. The file tests begin
 * with `FakeFile`, whose frame count and data can disagree, and end with real files on disk, some
 * claiming more frames than they hold. The tests share no state.
 */
#include "brindle/tables/BRTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/ClaimingAudioFiles.hpp"

namespace {

TEST(BRTableTest, KindsFillTheirShapes) {
    struct Case {
        BRTableType type;
        float phase;
        std::int64_t count;
        std::vector<float> expected;
    };
    // Odd counts pin where the halves meet. With 5 points the first half is 5 / 2 = 2 points, so
    // the triangle rises by 0.8 for two points and then follows 3 - 0.8i, which gives 1.4 at i =
    // 2, above the usual peak of 1.
    const Case cases[] = {
        {BRTableType::triangle, 0, 5, {-1, -0.2f, 1.4f, 0.6f, -0.2f}},
        {BRTableType::positiveTriangle, 0, 4, {0, 0.5f, 1, 0.5f}},
        {BRTableType::positiveSawtooth, 0, 4, {0, 0.25f, 0.5f, 0.75f}},
        {BRTableType::positiveReverseSawtooth, 0, 4, {1, 0.75f, 0.5f, 0.25f}},
        {BRTableType::sawtooth, 0, 4, {-1, -0.5f, 0, 0.5f}},
        {BRTableType::reverseSawtooth, 0, 4, {1, 0.5f, 0, -0.5f}},
        {BRTableType::square, 0, 5, {-1, -1, 1, 1, 1}},
        {BRTableType::positiveSquare, 0.5f, 4, {1, 1, 0, 0}},
        {BRTableType::sine, 0, 4, {0, 1, 0, -1}},
        {BRTableType::positiveSine, 0, 4, {0.5f, 1, 0.5f, 0}},
        {BRTableType::zero, 0.3f, 3, {0, 0, 0}},
        {BRTableType::custom, 0.3f, 3, {0, 0, 0}},
        {BRTableType::square, 1.75f, 4, {1, -1, -1, 1}},  // unclamped: shifted by 7 points, wrapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.rawValue());
        BRTable t(c.type, c.phase, c.count);
        ASSERT_EQ(t.count(), c.count);
        for (std::int64_t i = 0; i < c.count; ++i) EXPECT_NEAR(t[i], c.expected[i], 2e-7) << i;
        EXPECT_EQ(t.type(), c.type);
        EXPECT_EQ(t.phase(), c.phase);
    }
}

TEST(BRTableTest, LargeTablesHitTheirLandmarksAndShiftByThePhase) {
    BRTable square(BRTableType::square, 0, 4096);
    EXPECT_EQ(square[2047], -1.0f);
    EXPECT_EQ(square[2048], 1.0f);
    BRTable triangle(BRTableType::triangle, 0, 4096);
    EXPECT_EQ(triangle[0], -1.0f);
    EXPECT_EQ(triangle[1024], 0.0f);
    EXPECT_EQ(triangle[2048], 1.0f);
    EXPECT_EQ(triangle[3072], 0.0f);
    BRTable saw(BRTableType::sawtooth, 0, 4096);
    // The last point is 2 * 4095 / 4096 - 1 = 2047 / 2048: the ramp stops one step short of 1,
    // which would be the start of the next cycle.
    EXPECT_FLOAT_EQ(saw[4095], 2047.0f / 2048.0f);
    for (BRTableType type : BRTableType::allCases()) {
        // Two random tables draw their points separately, so a shifted one cannot be compared with
        // a plain one.
        if (type == BRTableType::random) continue;
        BRTable plain(type, 0, 4096), shifted(type, 0.25f, 4096);
        EXPECT_EQ(shifted.phaseOffset(), 1024);
        EXPECT_NEAR(shifted[0], plain[1024], 1e-6) << type.rawValue();
    }
}

TEST(BRTableTest, RandomTablesHoldValuesForFiftyToTwoHundredFiftySixPoints) {
    BRTable a(BRTableType::random, 0, 4096), b(BRTableType::random, 0, 4096);
    EXPECT_NE(a.content(), b.content());
    // Holds the length of each stretch of equal neighbours, starting with point 0 already counted.
    // Values x, x, y would give {2, 1}.
    std::vector<int> runs{1};
    for (std::int64_t i = 1; i < a.count(); ++i) {
        ASSERT_GE(a[i], -1.0f);
        ASSERT_LE(a[i], 1.0f);
        if (a[i] == a[i - 1]) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
    }
    // Neighbouring draws may repeat a value only by chance; the last run may be cut.
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        EXPECT_GE(runs[r], 50);
        EXPECT_LE(runs[r], 256);
    }
}

TEST(BRTableTest, PhaseClampsOnlyWhenAssigned) {
    BRTable t(BRTableType::sine, 1.7f, 8);
    EXPECT_EQ(t.phase(), 1.7f);
    t.setPhase(-0.3f);
    EXPECT_EQ(t.phase(), 0.0f);
    t.setPhase(1.7f);
    EXPECT_EQ(t.phase(), 1.0f);
    BRTable empty(std::vector<float>{}, 0.4f);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.phaseOffset(), 0);
    EXPECT_EQ(empty.type(), BRTableType::custom);
    // A negative count makes an empty table instead of failing.
    BRTable none(BRTableType::sine, 0, -5);
    EXPECT_EQ(none.count(), 0);
}

TEST(BRTableTest, BehavesAsAMutableCollection) {
    BRTable t(std::vector<float>{3, 1, 2}, 0);
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t.content(), (std::vector<float>{1, 2, 3}));
    auto copy = t.content();
    copy[0] = 9;
    EXPECT_EQ(t[0], 1.0f) << "content is a copy";
    const float three[] = {7, 8, 9};
    // Swaps the one point in [0, 1) for three, so {1, 2, 3} becomes {7, 8, 9, 2, 3}. The end of a
    // range is exclusive, so the slice from 1 to 4 below holds three points.
    t.replaceSubrange(0, 1, three);
    EXPECT_EQ(t.count(), 5);
    EXPECT_EQ(t.slice(1, 4), (std::vector<float>{8, 9, 2}));
    EXPECT_EQ(t.slice(3, 99), (std::vector<float>{2, 3})) << "a range is cut to the table";
}

TEST(BRTableTest, CodingRoundTripsAndRefusesBadInput) {
    BRTable t(BRTableType::triangle, 0.25f, 16);
    const auto json = t.encode();
    EXPECT_EQ(json.begin().key(), "content");
    const BRTable back = BRTable::decode(json);
    EXPECT_EQ(back.content(), t.content());
    EXPECT_EQ(back.phase(), 0.25f);
    EXPECT_EQ(back.type(), BRTableType::triangle);

    EXPECT_EQ(BRTableType::fromRaw(12), BRTableType::random);
    EXPECT_FALSE(BRTableType::fromRaw(13));
    EXPECT_FALSE(BRTableType::fromRaw(-1));
    // In turn: a type out of range, a missing type, content that is not an array, and a phase
    // given as text. The first is well-formed JSON with a valid number, yet it must raise the same
    // exception family as the others.
    for (const char* bad : {R"({"content":[1],"phase":0,"type":13})", R"({"content":[1],"phase":0})",
                            R"({"content":"x","phase":0,"type":1})", R"({"content":[1],"phase":"0","type":1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BRTable::decode(nlohmann::json::parse(bad)), nlohmann::json::exception);
    }
}

// Offers the two calls that a table needs from a file, so that a test can pair a frame count with
// absent or short data.
struct FakeFile {
    std::int64_t frames;
    std::optional<std::vector<std::vector<float>>> data;
    std::int64_t samplesCount() const { return frames; }
    const std::optional<std::vector<std::vector<float>>>& floatChannelData() const { return data; }
};

TEST(BRTableTest, FromAFileTakesTheFirstChannel) {
    FakeFile file{4, std::vector<std::vector<float>>{{0.1f, 0.2f, 0.3f, 0.4f}, {9, 9, 9, 9}}};
    BRTable t(file);
    EXPECT_EQ(t.content(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // The type stays `sine` even though the points came from the file.
    EXPECT_EQ(t.type(), BRTableType::sine);

    // Without channel data the table is a plain sine of 4 points, so point 1 is a quarter cycle
    // in, at 1.
    FakeFile noData{4, std::nullopt};
    BRTable sine(noData);
    EXPECT_NEAR(sine[1], 1.0f, 1e-6);

    FakeFile shortChannel{4, std::vector<std::vector<float>>{{0.5f}}};
    BRTable partial(shortChannel);
    EXPECT_EQ(partial[0], 0.5f);
    EXPECT_NEAR(partial[1], 1.0f, 1e-6) << "points past a short channel keep the sine";
}

TEST(BRTableTest, FromAWrittenAudioFile) {
    // The samples are sums of a few powers of two, which both fixed-point and floating-point
    // storage can hold exactly.
    ASSERT_TRUE(BRAudioFile::createFileFromFloats({{0.25f, -0.5f, 0.75f}}, BRAudioFile::BaseDirectory::temp,
                                                  "brtable-from-file"));
    const auto file = BRAudioFile::readFileName("brtable-from-file.caf", BRAudioFile::BaseDirectory::temp);
    ASSERT_TRUE(file);
    BRTable t(*file);
    ASSERT_EQ(t.count(), 3);
    EXPECT_FLOAT_EQ(t[0], 0.25f);
    EXPECT_FLOAT_EQ(t[1], -0.5f);
    EXPECT_FLOAT_EQ(t[2], 0.75f);
}

TEST(BRTableTest, FromAFileThatClaimsMoreThanItHoldsIsAnErrorNotATableOfTheClaim) {
    // A few hundred bytes claiming gigabytes once sized the table by the claim before reading.
    const std::string dir = NSTemporaryDirectory() + "brtable-" + UUID().uuidString();
    std::filesystem::create_directories(dir);
    // As floats, the first claim (7 * 2^30 frames) would need about 30 GB, but 5,000,000 frames
    // need only 20 MB. That allocation would normally succeed, so the error cannot depend on
    // running out of memory.
    const struct {
        std::string name;
        std::uint64_t claimed;
    } cases[] = {{"huge.flac", std::uint64_t{7} << 30}, {"long.flac", 5'000'000}, {"huge.m4a", 0xFFFFFFF0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        if (c.name.ends_with(".flac")) {
            WriteFLACClaimingFrames(path, 4800, c.claimed);
        } else {
            // The M4A claim fits in 32 bits, so the cast loses nothing; the first FLAC claim would
            // not fit, which is why the field has 64.
            WriteM4AClaimingFrames(path, 4410, static_cast<std::uint32_t>(c.claimed));
        }
        // Opening stays outside the expectation: it has to succeed, and the error must come from
        // building the table.
        auto file = BRAudioFile::forReading(URL::fileURLWithPath(path));
        EXPECT_THROW(BRTable table(*file), NSError);
    }
    // The loop uses EXPECT rather than ASSERT, so a failed check still reaches this clean-up.
    std::filesystem::remove_all(dir);
}

}  // namespace
