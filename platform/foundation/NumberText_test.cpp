/*
 * Pins the printed text of floating-point, integer, Boolean and array values, and the results of
 * saturating conversions at the edges of their types. Whole strings are compared, so a change in
 * digit count, exponent padding or the switch to exponent form fails a test.
 */
#include "platform/foundation/NumberText.hpp"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberText, DoubleAsPrinted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The pairs straddle both switches to exponent form: 0.0001 stays plain while 1e-05 does not,
    // and 2^53 = 9007199254740992 stays plain while 1e16 does not.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"}, {0.5, "0.5"}, {44100.0, "44100.0"}, {1024.0 / 44100.0, "0.023219954648526078"},
        {0.1, "0.1"}, {0.0002, "0.0002"}, {0.0001, "0.0001"}, {1e-05, "1e-05"}, {1.5e-7, "1.5e-07"},
        {1e16, "1e+16"}, {1e15, "1000000000000000.0"}, {9007199254740992.0, "9007199254740992.0"},
        {1.2345e100, "1.2345e+100"}, {-2.5, "-2.5"}, {-0.0, "-0.0"}, {0.0, "0.0"}, {nan, "nan"},
        {inf, "inf"}, {-inf, "-inf"}, {123.456, "123.456"}, {0.1 + 0.2, "0.30000000000000004"},
        {5e-324, "5e-324"}, {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(swiftDescription(value), text) << text;
}

TEST(NumberText, FloatIntegerAndBool) {
    EXPECT_EQ(swiftDescription(0.1f), "0.1");
    // 2^24 is the float limit and still plain, because exponent form starts strictly above it.
    EXPECT_EQ(swiftDescription(16777216.0f), "16777216.0");
    EXPECT_EQ(swiftDescription(1e8f), "1e+08");
    EXPECT_EQ(swiftDescription(44100.0f), "44100.0");
    EXPECT_EQ(swiftDescription(-10845), "-10845");
    EXPECT_EQ(swiftDescription(std::uint32_t{1024}), "1024");
    EXPECT_EQ(swiftDescription(true), "true");
    EXPECT_EQ(swiftDescription(std::vector<double>{1.0, 1.5, 1e-05}), "[1.0, 1.5, 1e-05]");
    EXPECT_EQ(swiftDescription(std::vector<double>{}), "[]");
    EXPECT_EQ(swiftDescription(std::vector<float>{-1.0f}), "[-1.0]");
}

TEST(NumberText, SaturatingConversions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(saturatingUInt32(nan), 0u);
    EXPECT_EQ(saturatingUInt32(-1.0), 0u);
    EXPECT_EQ(saturatingUInt32(-0.5), 0u);
    // Above the maximum but below 2^32, so plain truncation already gives 4294967295; 1e30 below
    // has to be clamped.
    EXPECT_EQ(saturatingUInt32(4294967295.9), 4294967295u);
    EXPECT_EQ(saturatingUInt32(1e30), 4294967295u);
    EXPECT_EQ(saturatingUInt32(1023.99), 1023u);
    EXPECT_EQ(saturatingInt64(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingInt64(-9.3e18), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(saturatingInt64(-2.7), -2);
    // This double is exactly 2^64, one above the maximum, since 2^64 - 1 has no double of its own.
    EXPECT_EQ(saturatingUInt64(1.8446744073709552e19), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturatingUInt64(-std::numeric_limits<double>::infinity()), 0u);
    EXPECT_EQ(saturatingInt32(2147483648.0), 2147483647);
    EXPECT_EQ(saturatingUInt8(300.0), 255);
}
