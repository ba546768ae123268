/*
 * Checks the buffer's memory layout, its zeroed contents and the inputs it refuses.
 */
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSException.hpp"

TEST(AVAudioPCMBuffer, LayoutFollowsTheFormat) {
    struct Case {
        AVAudioCommonFormat common;
        bool interleaved;
        std::uint32_t buffers, stride, bytesPerBuffer;
        bool hasFloat, hasInt16, hasInt32;
    };
    // Each row is a stereo format at 100 frames. Interleaving turns two buffers with stride 1 into
    // one with stride 2, so its byte size covers both channels: 800 for float32 against 400. The
    // float64 row shows that a buffer can exist without a typed view.
    const Case cases[] = {
        {AVAudioCommonFormat::pcmFormatFloat32, false, 2, 1, 100 * 4, true, false, false},
        {AVAudioCommonFormat::pcmFormatFloat32, true, 1, 2, 100 * 8, true, false, false},
        {AVAudioCommonFormat::pcmFormatInt16, true, 1, 2, 100 * 4, false, true, false},
        {AVAudioCommonFormat::pcmFormatInt32, false, 2, 1, 100 * 4, false, false, true},
        {AVAudioCommonFormat::pcmFormatFloat64, false, 2, 1, 100 * 8, false, false, false},
    };
    for (const auto& c : cases) {
        auto b = AVAudioPCMBuffer::create(AVAudioFormat::make(c.common, 48000, 2, c.interleaved), 100);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->frameCapacity(), 100u);
        EXPECT_EQ(b->frameLength(), 0u);
        EXPECT_EQ(b->stride(), c.stride);
        const AudioBufferList* l = b->audioBufferList();
        ASSERT_EQ(l->mNumberBuffers, c.buffers);
        EXPECT_EQ(l->mBuffers[0].mDataByteSize, c.bytesPerBuffer);
        EXPECT_EQ(l->mBuffers[0].mNumberChannels, c.interleaved ? 2u : 1u);
        EXPECT_EQ(b->floatChannelData() != nullptr, c.hasFloat);
        EXPECT_EQ(b->int16ChannelData() != nullptr, c.hasInt16);
        EXPECT_EQ(b->int32ChannelData() != nullptr, c.hasInt32);
        // Both lists start out on the same memory, so samples written through one are seen through
        // the other.
        EXPECT_EQ(b->mutableAudioBufferList()->mBuffers[0].mData, l->mBuffers[0].mData);
    }
}

TEST(AVAudioPCMBuffer, ChannelsAreContiguousAndZeroed) {
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), 64);
    ASSERT_TRUE(b);
    float* const* ch = b->floatChannelData();
    EXPECT_EQ(ch[1], ch[0] + 64);
    // Reading 128 samples from the first channel's pointer runs through the second channel as
    // well, which works only because the 64-frame channels touch.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(ch[0][i], 0.0f);
}

TEST(AVAudioPCMBuffer, RefusesWhatItCannotHold) {
    EXPECT_FALSE(AVAudioPCMBuffer::create(nullptr, 10));
    EXPECT_FALSE(AVAudioPCMBuffer::create(AVAudioFormat::empty(), 10));
    // One channel alone would exceed the 32-bit byte size, so the refusal comes without trying to
    // allocate.
    EXPECT_FALSE(AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 64), 0xFFFFFFFFu));
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 1), 8);
    b->setFrameLength(8);
    EXPECT_EQ(b->frameLength(), 8u);
    // A length equal to the capacity is accepted; one frame more raises.
    EXPECT_THROW(b->setFrameLength(9), NSException);
}
