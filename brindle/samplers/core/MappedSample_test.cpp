/*
 * Checks how a descriptor becomes a sample: channel layout, play and loop points, bad counts and
 * velocity matching. The cases call fromDescriptor without a pool, so each sample gets a copy of
 * its own. Most start from a shared helper that describes a vector of floats.
 */
#include "brindle/samplers/core/MappedSample.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The descriptor points into data without copying it, so the vector must outlive the
// fromDescriptor call. Velocity limits of -1 accept every velocity, and the play and loop points
// stay 0 unless a test sets them.
BRSampleDataDescriptor descriptor(std::vector<float>& data, int channels, bool interleaved) {
    BRSampleDataDescriptor d{};
    d.sampleDescriptor.noteNumber = 60;
    d.sampleDescriptor.noteFrequency = 261.626f;
    d.sampleDescriptor.minimumVelocity = -1;
    d.sampleDescriptor.maximumVelocity = -1;
    d.sampleRate = 44100.0f;
    d.channelCount = channels;
    // Counts frames, not values: six values in two channels make three frames.
    d.sampleCount = static_cast<int32_t>(data.size()) / channels;
    d.isInterleaved = interleaved;
    d.data = data.data();
    return d;
}

}  // namespace

// The samples array is read as one run of six values, which shows both the order of the channel
// blocks and that they lie back to back.
TEST(MappedSample, DeinterleavesIntoOneBlockPerChannel) {
    std::vector<float> stereo{1, -1, 2, -2, 3, -3};
    auto d = descriptor(stereo, 2, true);
    auto s = MappedSample::fromDescriptor(d);
    EXPECT_EQ(std::vector<float>(s->samples.get(), s->samples.get() + 6),
              (std::vector<float>{1, 2, 3, -1, -2, -3}));

    std::vector<float> planar{1, 2, 3, -1, -2, -3};
    auto p = descriptor(planar, 2, false);
    auto sp = MappedSample::fromDescriptor(p);
    EXPECT_EQ(std::vector<float>(sp->samples.get(), sp->samples.get() + 6), planar);

    // Three interleaved channels keep their frames apart.
    std::vector<float> three{1, 10, 100, 2, 20, 200};
    // Six values in three channels are two frames, so the first channel takes source values 0 and
    // 3, which are 1 and 2.
    auto t = descriptor(three, 3, true);
    auto st = MappedSample::fromDescriptor(t);
    EXPECT_EQ(std::vector<float>(st->samples.get(), st->samples.get() + 6),
              (std::vector<float>{1, 2, 10, 20, 100, 200}));
}

// Each case gives the points as requested, the points expected in the sample, and the loop end
// expected in the caller's descriptor afterwards.
TEST(MappedSample, ResolvesPlayAndLoopPoints) {
    struct Case {
        float start, end, loopStart, loopEnd;
        bool looping;
        float wantStart, wantEnd, wantLoopStart, wantLoopEnd, wantCallerLoopEnd;
    };
    const Case cases[] = {
        // fractions of the end point; 1.0 is the end point, not frame 1
        {0, 999, 0.25f, 0.75f, true, 0, 999, 249.75f, 749.25f, 0.75f},
        {0, 0, 0.5f, 1.0f, true, 0, 999, 499.5f, 999, 1.0f},
        // loop end 0 is the last frame, also in the caller's descriptor
        {0, 0, 10, 0, true, 0, 999, 10, 999, 999},
        // loop start before the start point moves up; loop end past the end point moves down
        {100, 800, 50, 900, true, 100, 800, 100, 800, 900},
        // without looping the loop points are the whole buffer
        {0, 0, 10, 20, false, 0, 999, 0, 999, 20},
    };
    // With 1000 frames the default end point is 999, the number the cases count on.
    std::vector<float> data(1000, 0.5f);
    for (const Case& c : cases) {
        // Made anew for every case, since fromDescriptor may write a loop end into it.
        auto d = descriptor(data, 1, false);
        d.sampleDescriptor.startPoint = c.start;
        d.sampleDescriptor.endPoint = c.end;
        d.sampleDescriptor.loopStartPoint = c.loopStart;
        d.sampleDescriptor.loopEndPoint = c.loopEnd;
        d.sampleDescriptor.isLooping = c.looping;
        auto s = MappedSample::fromDescriptor(d);
        EXPECT_FLOAT_EQ(s->startPoint, c.wantStart);
        EXPECT_FLOAT_EQ(s->endPoint, c.wantEnd);
        EXPECT_FLOAT_EQ(s->loopStartPoint, c.wantLoopStart);
        EXPECT_FLOAT_EQ(s->loopEndPoint, c.wantLoopEnd);
        EXPECT_FLOAT_EQ(d.sampleDescriptor.loopEndPoint, c.wantCallerLoopEnd);
        EXPECT_EQ(s->noteNumber, 60);
    }
}

// Negative counts are taken as 0, so no array is allocated and valueCount is 0. Index 0 then
// already lies outside the buffer, and setData returns before touching the null pointer.
TEST(MappedSample, DamagedDescriptorsGiveAnEmptyBuffer) {
    BRSampleDataDescriptor d{};
    d.channelCount = -2;
    d.sampleCount = -5;
    d.data = nullptr;
    auto s = MappedSample::fromDescriptor(d);
    EXPECT_EQ(s->valueCount(), 0u);
    EXPECT_EQ(s->samples, nullptr);
    s->setData(0, 1.0f);  // ignored, not written out of bounds
}

// A negative limit on either side switches the check off; otherwise both ends belong to the range,
// so 10 to 20 accepts 10 and 20 but not 21.
TEST(MappedSample, VelocityRanges) {
    MappedSample s;
    s.minimumVelocity = -1;
    s.maximumVelocity = -1;
    EXPECT_TRUE(s.answersVelocity(0));
    EXPECT_TRUE(s.answersVelocity(127));
    s.minimumVelocity = 10;
    s.maximumVelocity = 20;
    EXPECT_TRUE(s.answersVelocity(10));
    EXPECT_TRUE(s.answersVelocity(20));
    EXPECT_FALSE(s.answersVelocity(21));
    s.minimumVelocity = 30;  // minimum above maximum matches nothing
    EXPECT_FALSE(s.answersVelocity(25));
}
