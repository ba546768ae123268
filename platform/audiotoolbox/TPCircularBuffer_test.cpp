/*
 * Drives the audio ring through its public functions, first on one thread and then with a producer
 * and a consumer at once. Sample values derive from a start number, so a record read back shows
 * which append it came from. The first test depends on the order of its steps: the records
 * consumed early move the positions forward, so that the later fill runs across the ring's end.
 */
#include "platform/audiotoolbox/TPCircularBuffer.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/testing/AllocationCounter.hpp"

namespace {
AudioStreamBasicDescription stereoFloat() {
    AudioStreamBasicDescription d;
    d.mSampleRate = 44100;
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // The format is non-interleaved, so 4 bytes per frame counts one channel; a stereo frame takes
    // 8 bytes of the ring.
    d.mBytesPerPacket = d.mBytesPerFrame = 4;
    d.mFramesPerPacket = 1;
    d.mChannelsPerFrame = 2;
    d.mBitsPerChannel = 32;
    return d;
}

// A two-buffer list of `frames` frames whose samples are start, start + 1, …
struct Slice {
    // The list points into the two vectors, so it is usable only while the Slice lives. The right
    // channel is the negated left, which makes swapped buffers show up.
    Slice(std::uint32_t frames, float start) : left(frames), right(frames), list(AudioBufferListCreate(2)) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            left[i] = start + float(i);
            right[i] = -(start + float(i));
        }
        list->mBuffers[0] = {1, frames * 4, left.data()};
        list->mBuffers[1] = {1, frames * 4, right.data()};
    }
    std::vector<float> left, right;
    AudioBufferListPtr list;
};
}  // namespace

TEST(TPCircularBuffer, QueuesRecordsWithStampsAndConsumesThemWholeOrInPart) {
    const auto asbd = stereoFloat();
    TPCircularBuffer b;
    // The 8000 bytes asked for become two pages of 4096, room for 8192 / 8 = 1024 frames before
    // any header.
    ASSERT_TRUE(TPCircularBufferInit(&b, 2 * 4 * 1000));
    EXPECT_EQ(b.length, 8192u);  // whole pages
    const std::uint32_t empty = TPCircularBufferGetAvailableSpace(&b, &asbd);
    EXPECT_GT(empty, 1000u);
    EXPECT_LT(empty, 1024u);  // the record header takes a little
    EXPECT_EQ(TPCircularBufferNextBufferList(&b, nullptr), nullptr);

    Slice a(100, 0), c(100, 1000);
    AudioTimeStamp ta, tc;
    ta.mSampleTime = 5;
    tc.mSampleTime = 105;
    {
        AllocationCounter counter;
        ASSERT_TRUE(TPCircularBufferCopyAudioBufferList(&b, a.list.get(), &ta));
        ASSERT_TRUE(TPCircularBufferCopyAudioBufferList(&b, c.list.get(), &tc));
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_LT(TPCircularBufferGetAvailableSpace(&b, &asbd), empty - 200);

    AudioTimeStamp seen;
    AudioBufferList* next = TPCircularBufferNextBufferList(&b, &seen);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(seen.mSampleTime, 5);
    ASSERT_EQ(next->mNumberBuffers, 2u);
    EXPECT_EQ(next->mBuffers[1].mDataByteSize, 400u);
    EXPECT_EQ(AudioBufferListChannel(next, 1)[99], -99.0f);

    // Taking 60 of 100 frames leaves 40, or 160 bytes per channel, starting at sample 60. Taking
    // the other 40 empties the record, which brings up the one stamped 105.
    TPCircularBufferConsumeNextBufferListPartial(&b, 60, &asbd);
    next = TPCircularBufferNextBufferList(&b, &seen);
    EXPECT_EQ(seen.mSampleTime, 5);  // the record stays, with its remainder
    EXPECT_EQ(next->mBuffers[0].mDataByteSize, 160u);
    EXPECT_EQ(AudioBufferListChannel(next, 0)[0], 60.0f);
    TPCircularBufferConsumeNextBufferListPartial(&b, 40, &asbd);
    next = TPCircularBufferNextBufferList(&b, &seen);
    EXPECT_EQ(seen.mSampleTime, 105);
    EXPECT_EQ(AudioBufferListChannel(next, 0)[0], 1000.0f);
    TPCircularBufferConsumeNextBufferList(&b);
    EXPECT_EQ(TPCircularBufferNextBufferList(&b, nullptr), nullptr);

    // Filling across the end of the ring, and refusing what does not fit.
    int queued = 0;
    for (int i = 0; i < 20; ++i) {
        Slice s(150, float(i * 1000));
        AudioTimeStamp t;
        t.mSampleTime = i;
        if (!TPCircularBufferCopyAudioBufferList(&b, s.list.get(), &t)) break;
        ++queued;
    }
    // Each slice needs 150 × 8 = 1200 bytes plus a header. Six fit into 8192 bytes, while seven
    // would need 8400 for the samples alone.
    EXPECT_EQ(queued, 6);
    Slice wide(150, 0);
    EXPECT_FALSE(TPCircularBufferCopyAudioBufferList(&b, wide.list.get(), nullptr));
    TPCircularBufferConsumeNextBufferList(&b);
    TPCircularBufferConsumeNextBufferList(&b);
    AudioTimeStamp tw;
    tw.mSampleTime = 99;
    ASSERT_TRUE(TPCircularBufferCopyAudioBufferList(&b, wide.list.get(), &tw));
    // Records 0 and 1 were consumed to make room, so reading resumes at 2 and the wide one comes
    // out last.
    for (int i = 2; i < 6; ++i) {
        next = TPCircularBufferNextBufferList(&b, &seen);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(seen.mSampleTime, i);
        EXPECT_EQ(AudioBufferListChannel(next, 0)[149], float(i * 1000 + 149));
        TPCircularBufferConsumeNextBufferList(&b);
    }
    next = TPCircularBufferNextBufferList(&b, &seen);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(seen.mSampleTime, 99);
    EXPECT_EQ(AudioBufferListChannel(next, 1)[149], -149.0f);
    TPCircularBufferClear(&b);
    EXPECT_EQ(TPCircularBufferNextBufferList(&b, nullptr), nullptr);
    EXPECT_EQ(TPCircularBufferGetAvailableSpace(&b, &asbd), empty);
    TPCircularBufferCleanup(&b);
    EXPECT_EQ(TPCircularBufferGetAvailableSpace(&b, &asbd), 0u);
}

TEST(TPCircularBuffer, OneProducerAndOneConsumerOnTwoThreadsLoseNothingInOrder) {
    TPCircularBuffer b;
    // Slices hold 64 to 100 frames, at least 512 bytes, so a ring of two 4096-byte pages never
    // holds more than 15 and 5000 records pass its end many times.
    ASSERT_TRUE(TPCircularBufferInit(&b, 4 * 2 * 700));
    constexpr int kSlices = 5000;
    std::thread producer([&] {
        // i moves on only after a successful append, so when the ring is full the same slice is
        // rebuilt and tried again.
        for (int i = 0; i < kSlices;) {
            Slice s(64 + i % 37, float(i));
            AudioTimeStamp t;
            t.mSampleTime = i;
            if (TPCircularBufferCopyAudioBufferList(&b, s.list.get(), &t)) ++i;
            else std::this_thread::yield();
        }
    });
    int expected = 0;
    while (expected < kSlices) {
        AudioTimeStamp t;
        AudioBufferList* next = TPCircularBufferNextBufferList(&b, &t);
        if (!next) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(t.mSampleTime, expected);
        ASSERT_EQ(next->mBuffers[0].mDataByteSize, (64u + expected % 37) * 4);
        ASSERT_EQ(AudioBufferListChannel(next, 1)[3], -float(expected + 3));
        TPCircularBufferConsumeNextBufferList(&b);
        ++expected;
    }
    // The producer's thread uses the ring until it ends, so the memory is freed only after the
    // join.
    producer.join();
    TPCircularBufferCleanup(&b);
}
