#include "platform/avfoundation/AVAudioChannelMapping.hpp"

#include <gtest/gtest.h>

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
}  // namespace
