#include "platform/avfoundation/AVAudioChannelMapping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// Frame counts around the vector width, so both the vector part and the frames after it show:
// every output frame must be what a plain per-frame loop gives, to the bit.
TEST(AVAudioChannelMapping, ScalesAndAddsEveryFrameOfAnyCountLikeAPlainLoop) {
    const float gains[2] = {0.7f, 1.3f};
    for (AUAudioFrameCount frames : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 17u, 255u, 256u, 4093u}) {
        for (bool accumulate : {true, false}) {
            SCOPED_TRACE(testing::Message() << frames << " frames, accumulate " << accumulate);
            auto src = AudioBufferListCreate(2, frames * 4);
            auto dst = AudioBufferListCreate(2, frames * 4);
            std::vector<float> expected[2];
            for (UInt32 c = 0; c < 2; ++c)
                for (AUAudioFrameCount i = 0; i < frames; ++i) {
                    const float s = 0.1f * static_cast<float>(i % 13) - 0.3f * static_cast<float>(c);
                    const float d = 0.25f + 0.01f * static_cast<float>(i % 7);
                    AudioBufferListChannel(src.get(), c)[i] = s;
                    AudioBufferListChannel(dst.get(), c)[i] = d;
                    expected[c].push_back(accumulate ? d + s * gains[c] : s * gains[c]);
                }
            AVAudioChannelMap(src.get(), dst.get(), frames, accumulate, gains);
            for (UInt32 c = 0; c < 2; ++c)
                for (AUAudioFrameCount i = 0; i < frames; ++i)
                    ASSERT_EQ(AudioBufferListChannel(dst.get(), c)[i], expected[c][i]) << "channel " << c << " frame " << i;
        }
    }
}
// A mixer's first input lands on an output it has not cleared: what it leaves must be, to the
// bit, clearing and adding, whatever the output held (a product of -0 comes out +0, as 0 + -0).
TEST(AVAudioChannelMapping, MappingOntoSilenceIsClearingAndAdding) {
    const float specials[] = {-0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -INFINITY, 1e-30f, -0.5f, 0.75f};
    const float gains[3] = {1.0f, -1.0f, 0.0f};
    const std::pair<UInt32, UInt32> counts[] = {{2, 2}, {1, 2}, {2, 1}, {3, 2}, {2, 3}, {0, 2}};
    for (const auto& [in, out] : counts)
        for (AUAudioFrameCount frames : {1u, 7u, 8u, 9u, 256u}) {
            SCOPED_TRACE(testing::Message() << in << " to " << out << " channels, " << frames << " frames");
            auto src = AudioBufferListCreate(in, frames * 4);
            auto expected = AudioBufferListCreate(out, frames * 4);
            auto dst = AudioBufferListCreate(out, frames * 4);
            for (UInt32 c = 0; c < in; ++c)
                for (AUAudioFrameCount i = 0; i < frames; ++i) AudioBufferListChannel(src.get(), c)[i] = specials[(i + c) % 7];
            for (UInt32 c = 0; c < out; ++c)
                for (AUAudioFrameCount i = 0; i < frames; ++i) AudioBufferListChannel(dst.get(), c)[i] = 9.0f;
            AVAudioSilence(expected.get(), frames);
            AVAudioChannelMap(src.get(), expected.get(), frames, true, gains);
            AVAudioChannelMapOntoSilence(src.get(), dst.get(), frames, gains);
            for (UInt32 c = 0; c < out; ++c)
                EXPECT_EQ(0, std::memcmp(AudioBufferListChannel(dst.get(), c), AudioBufferListChannel(expected.get(), c),
                                         frames * sizeof(float)))
                    << "channel " << c;
        }
}
}  // namespace
