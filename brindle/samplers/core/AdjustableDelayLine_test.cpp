#include "brindle/samplers/core/AdjustableDelayLine.hpp"
#include "brindle/samplers/core/StereoDelay.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace BrindleCore;

namespace {

std::vector<float> impulseResponse(AdjustableDelayLine& d, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(d.push(i == 0 ? 1.0f : 0.0f));
    return out;
}

}  // namespace

TEST(AdjustableDelayLine, DelaysByWholeAndFractionalSamples) {
    struct Case {
        double samples;
        std::vector<float> want;  // the first outputs for an impulse
    } cases[] = {
        {3, {0, 0, 0, 1, 0}},
        {2.5, {0, 0, 0.5f, 0.5f, 0}},
        {1, {0, 1, 0, 0, 0}},
        {0, {1, 0, 0, 0, 0}},           // no delay at all, not the longest one
        {0.25, {0.75f, 0.25f, 0, 0, 0}},  // between the newest and the previous sample
    };
    for (const Case& c : cases) {
        AdjustableDelayLine d;
        d.init(1000.0, 100.0);  // 100 samples
        d.setDelayMs(c.samples);
        EXPECT_EQ(impulseResponse(d, 5), c.want) << c.samples;
    }
    AdjustableDelayLine fresh;
    fresh.init(1000.0, 100.0);  // before any setDelayMs: one sample
    EXPECT_EQ(impulseResponse(fresh, 3), (std::vector<float>{0, 1, 0}));
}

TEST(AdjustableDelayLine, CapacityLimitsTheDelay) {
    AdjustableDelayLine d;
    d.init(44100.0, 1000.0);
    EXPECT_EQ(d.capacity(), 44100);
    d.setDelayMs(1500.0);
    auto out = impulseResponse(d, 44101);
    EXPECT_EQ(out[44100], 1.0f);
    EXPECT_EQ(out[44099], 0.0f);

    // No capacity asked for still gives a working one-sample line.
    AdjustableDelayLine tiny;
    tiny.init(44100.0, 0.0);
    EXPECT_EQ(tiny.capacity(), 1);
    EXPECT_EQ(impulseResponse(tiny, 3), (std::vector<float>{0, 1, 0}));
    tiny.setDelayMs(0.0);
    EXPECT_EQ(impulseResponse(tiny, 2), (std::vector<float>{1, 0}));
    AdjustableDelayLine none;  // never initialised: passes through
    EXPECT_EQ(none.push(0.5f), 0.5f);
}

TEST(AdjustableDelayLine, FeedbackRepeatsTheEcho) {
    AdjustableDelayLine d;
    d.init(1000.0, 100.0);
    d.setDelayMs(4.0);
    d.feedback = 0.5f;
    auto out = impulseResponse(d, 13);
    EXPECT_EQ(out[4], 1.0f);
    EXPECT_EQ(out[8], 0.5f);
    EXPECT_EQ(out[12], 0.25f);
}

TEST(StereoDelay, PingPongAlternatesAndOffRestoresFeedback) {
    StereoDelay s;
    s.init(1000.0, 100.0);
    s.setDelayMs(5.0);
    s.setFeedback(0.5f);
    s.setDryWetMix(0.0f);
    s.setPingPongMode(true);
    std::vector<float> inL(40, 0.0f), inR(40, 0.0f), outL(40), outR(40);
    inL[0] = 1.0f;
    const float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    s.render(40, in, out);
    EXPECT_FLOAT_EQ(outL[5], 0.5f);
    EXPECT_FLOAT_EQ(outR[10], 0.5f);
    // The feedback takes the right line's previous output, one sample later.
    EXPECT_FLOAT_EQ(outL[16], 0.25f);
    EXPECT_FLOAT_EQ(outR[21], 0.25f);
    EXPECT_FLOAT_EQ(outR[5], 0.0f);
    EXPECT_FLOAT_EQ(outL[10], 0.0f);

    s.setPingPongMode(false);
    s.clear();
    std::fill(outL.begin(), outL.end(), 0.0f);
    std::vector<float> silence(40, 0.0f);
    const float* in2[2] = {inL.data(), silence.data()};
    s.render(40, in2, out);
    EXPECT_FLOAT_EQ(outL[5], 1.0f);
    EXPECT_FLOAT_EQ(outL[10], 0.5f);  // each line has its feedback back
    s.setDryWetMix(1.0f);
    s.render(40, in2, out);
    EXPECT_EQ(outL[0], 1.0f);  // all dry
}
