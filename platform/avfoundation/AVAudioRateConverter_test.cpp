/*
 * Feeds a two-channel source through the converter at three rate pairs and measures what comes
 * out. The left channel carries a 1000 Hz sine for checking pitch; the right carries a single
 * one-sample click for checking timing. A second test converts a whole buffer in one call and
 * checks its length, rate and pitch.
 */
#include "platform/avfoundation/AVAudioRateConverter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/foundation/NSError.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
// Frequency from the rising zero crossings of a signal.
double frequency(const std::vector<float>& x, double rate) {
    int first = -1, last = -1, n = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++n;
        }
    // n crossings enclose n - 1 periods: crossings at 48, 96 and 144 at rate 48000 give 2 * 48000
    // / 96 = 1000. Fewer than two crossings give 0.
    return n > 1 ? (n - 1) * rate / (last - first) : 0;
}

std::size_t peakAt(const std::vector<float>& x) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[at])) at = i;
    return at;
}
}  // namespace

TEST(AVAudioRateConverterTest, StreamKeepsPitchOnsetAndNoAllocation) {
    struct Case {
        double in, out;
        std::uint32_t chunk, block;
    };
    for (const Case c : {Case{48000, 44100, 256, 256}, Case{44100, 48000, 256, 512}, Case{22050, 44100, 128, 100}}) {
        SCOPED_TRACE(c.in);
        AVAudioRateConverter conv(c.in, c.out, 2, c.chunk, 512);
        std::int64_t pos = 0;
        const std::int64_t click = 2000;
        // `pos` is captured by reference, so the sine and the click run on unbroken however the
        // converter splits its pulls.
        auto pull = [&](float* const* into, std::uint32_t n) {
            for (std::uint32_t i = 0; i < n; ++i, ++pos) {
                into[0][i] = pos < click ? 0.5f * float(std::sin(2 * M_PI * 1000 * pos / c.in)) : 0.0f;
                into[1][i] = pos == click ? 1.0f : 0.0f;
            }
        };
        std::vector<float> left, right, l(c.block), r(c.block);
        float* out[2] = {l.data(), r.data()};
        // For 48000 to 44100 the click lands at 2000 * 44100 / 48000 = 1837.5, so 3837 frames
        // leave room behind it.
        const auto total = static_cast<std::size_t>(click * c.out / c.in + 2000);
        std::size_t allocations = 0;
        while (left.size() < total) {
            // Read before the inserts below, so that growth of the result vectors is not counted.
            AllocationCounter counter;
            conv.render(out, c.block, pull);
            allocations += counter.count();
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
        EXPECT_EQ(allocations, 0u);
        const std::size_t end = static_cast<std::size_t>(click * c.out / c.in);
        // 200 frames are cut at each end to keep the start and the sine's stop out of the
        // measurement.
        EXPECT_NEAR(frequency({left.begin() + 200, left.begin() + end - 200}, c.out), 1000, 2);
        EXPECT_NEAR(double(peakAt(right)), click * c.out / c.in, 1.0);  // onset kept to a frame
        // At 48000 out, frame 20 of the sine is 0.5 * sin(150 degrees) = 0.25, so the bound is
        // 0.35.
        EXPECT_LT(std::fabs(left[20]), 0.1f + 0.5f * float(std::sin(2 * M_PI * 1000 * 20 / c.out)));
    }
}

TEST(AVAudioRateConverterTest, WholeBufferKeepsLengthAndPitch) {
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(48000, 1), 48000);
    for (int i = 0; i < 48000; ++i) b->floatChannelData()[0][i] = 0.5f * float(std::sin(2 * M_PI * 1000 * i / 48000.0));
    b->setFrameLength(48000);
    auto out = AVAudioRateConverter::convert(*b, 44100);
    EXPECT_EQ(out->frameLength(), 44100u);
    EXPECT_EQ(out->format()->sampleRate(), 44100);
    std::vector<float> x(out->floatChannelData()[0], out->floatChannelData()[0] + 44100);
    EXPECT_NEAR(frequency(x, 44100), 1000, 1);
    EXPECT_THROW(AVAudioRateConverter(0, 44100, 2, 256, 512), NSError);
}
