// The delay line: a fractional delay counted at 44.1 samples per millisecond, the output gain, and
// a delay longer than the buffer held inside it.
#include "brindle/kernels/guitar/CDelay.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> impulseResponse(CDelay& d, int length) {
    std::vector<float> out(length);
    for (int i = 0; i < length; ++i) {
        const float x = i == 0 ? 1.0f : 0.0f;
        d.processAudio(&x, &out[i]);
    }
    return out;
}

TEST(CDelayTest, DelaysByFractionalSamplesWithItsGain) {
    CDelay d;
    d.init(1000);
    d.outputAttenuation_dB = -6.0206f;
    d.setDelay_mSec(1);  // 44.1 samples
    d.resetDelay();
    auto out = impulseResponse(d, 100);
    EXPECT_NEAR(out[44], 0.9f * 0.5f, 1e-4f);
    EXPECT_NEAR(out[45], 0.1f * 0.5f, 1e-4f);
    for (int i : {0, 43, 46, 99}) EXPECT_EQ(out[i], 0.0f);

    // 0 ms returns the input times the gain, reading nothing.
    d.setDelay_mSec(0);
    const float x = 0.8f;
    float y = 0;
    d.processAudio(&x, &y);
    EXPECT_NEAR(y, 0.4f, 1e-4f);

    // Wrapping around a small buffer, and a delay longer than it, stay inside the buffer.
    CDelay small;
    small.init(50);
    small.setDelay_mSec(10);  // 441 samples requested
    small.resetDelay();
    EXPECT_LT(small.delayInSamples, 50.0f);
    auto wrapped = impulseResponse(small, 200);
    EXPECT_EQ(wrapped[49], 1.0f);

    // A line without a buffer passes its input.
    CDelay empty;
    empty.setDelay_mSec(5);
    empty.processAudio(&x, &y);
    EXPECT_EQ(y, 0.8f);
}

}  // namespace
