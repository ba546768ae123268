/*
 * Checks the layout of created lists: alignment, zeroed data, buffers that do not overlap, null
 * data when no bytes are asked for, and the size calculation.
 */
#include "platform/audiotoolbox/AudioBufferList.hpp"

#include <gtest/gtest.h>

#include <cstdint>

TEST(AudioBufferList, CreatesAlignedZeroedBuffersOrEmptyOnes) {
    auto list = AudioBufferListCreate(3, 40);
    ASSERT_EQ(list->mNumberBuffers, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto& b = list->mBuffers[i];
        EXPECT_EQ(b.mNumberChannels, 1u);
        EXPECT_EQ(b.mDataByteSize, 40u);
        ASSERT_NE(b.mData, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.mData) % 16, 0u);
        // Forty bytes hold ten floats. Each later buffer is checked after the earlier ones were
        // written, so an overlap would show as a nonzero value.
        for (int k = 0; k < 10; ++k) EXPECT_EQ(AudioBufferListChannel(list.get(), i)[k], 0.0f);
        AudioBufferListChannel(list.get(), i)[9] = 1.0f;  // the last float of each buffer is its own
    }
    EXPECT_EQ(AudioBufferListChannel(list.get(), 1)[0], 0.0f);

    auto bare = AudioBufferListCreate(16);
    EXPECT_EQ(bare->mNumberBuffers, 16u);
    EXPECT_EQ(bare->mBuffers[15].mData, nullptr);
    EXPECT_GE(AudioBufferListByteSize(16), sizeof(std::uint32_t) + 16 * sizeof(AudioBuffer));
    EXPECT_EQ(AudioBufferListByteSize(0), AudioBufferListByteSize(1));
}
