/*
 * A table of conversions on both sides of each limit, run through `refusal`; only whether a reason
 * is returned is checked, not its wording.
 */
#include "brindle/audiofile/BRRateConversion.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(BRRateConversion, RefusesRatesUnder1kHzAndConvertedLengthsOf1073741824FramesOrMore) {
    const double nan = std::nan("");
    struct Case {
        double from;
        std::int64_t frames;
        double to;
        bool refused;
    };
    // The length limit is tested at its edge: 2^25 frames times 32 are exactly 2^30 and refused,
    // while one input frame fewer gives 2^30 - 32 and passes.
    const Case cases[] = {
        {1, 100, 44100, true},          {44100, 100, 1, true},
        {999.99, 100, 44100, true},     {1000, 100, 44100, false},
        {44100, 100, 1000, false},      {nan, 100, 44100, true},
        {44100, 100, INFINITY, true},   {1, 100, 1, false},  // no conversion, nothing to refuse
        {1000, 1 << 25, 32000, true},   {1000, (1 << 25) - 1, 32000, false},  // 2^30 frames after
        {96000, std::int64_t{1} << 40, 48000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BRRateConversion::refusal(c.from, c.frames, c.to).has_value(), c.refused)
            << c.from << " Hz, " << c.frames << " frames, to " << c.to << " Hz";
}
