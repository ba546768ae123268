#include "brindle/samplers/core/AdjustableDelayLine.hpp"
#include "brindle/samplers/core/StereoDelay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Rendered in runs of any length, the stereo delay gives the samples of its two lines pushed one
// frame at a time, bit for bit: through wraps, fractions a float step rounds, delays shorter than
// a run and below one sample, and through silences long enough for the lines to rest (a negative
// zero among them).
TEST(StereoDelay, RunsGiveTheSamplesOfOneFrameAtATime) {
    struct Case {
        double rate, maxMs, delayMs;
        float feedback, mix;
        bool pingPong;
        int frames;
        bool quiet = false;  // zeros from a fifth of the frames to four fifths
    } cases[] = {
        {1000.0, 100.0, 37.3, 0.5f, 0.25f, false, 2000},
        {1000.0, 100.0, 37.3, 0.6f, 0.0f, true, 2000},
        {1000.0, 100.0, 3.7, 0.7f, 0.5f, false, 600},    // shorter than a run
        {1000.0, 100.0, 0.4, 0.7f, 0.5f, true, 600},     // below one sample
        {1000.0, 100.0, 100.0, 0.3f, 0.5f, false, 600},  // the whole line
        {44100.0, 4000.0, 3999.7, 0.5f, 0.5f, false, 400000},  // past 2^17 samples, where steps round
        {1000.0, 100.0, 37.3, 0.0f, 0.25f, false, 3000, true},
        {1000.0, 100.0, 21.1, -0.5f, 1.5f, true, 30000, true},
        {1000.0, 100.0, 0.4, 0.5f, 0.5f, false, 30000, true},
        {44100.0, 400.0, 123.4, 0.0f, 0.5f, false, 120000, true},
    };
    for (const Case& c : cases) {
        StereoDelay s;
        s.init(c.rate, c.maxMs);
        s.setFeedback(c.feedback);
        s.setPingPongMode(c.pingPong);
        s.setDryWetMix(c.mix);
        AdjustableDelayLine a, b;
        a.init(c.rate, c.maxMs);
        b.init(c.rate, c.maxMs);
        a.feedback = b.feedback = c.pingPong ? 0.0f : c.feedback;
        std::vector<float> inL(c.frames), inR(c.frames), outL(c.frames), outR(c.frames);
        std::uint32_t seed = 12345;
        auto noise = [&] { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f; };
        for (int i = 0; i < c.frames; ++i) inL[i] = noise(), inR[i] = noise();
        if (c.quiet) {
            std::fill(inL.begin() + c.frames / 5, inL.begin() + 4 * c.frames / 5, 0.0f);
            std::fill(inR.begin() + c.frames / 5, inR.begin() + 4 * c.frames / 5, 0.0f);
            inR[c.frames / 2] = -0.0f;
        }
        int run = 0;
        for (int k = 0, r = 0; k < c.frames; k += run, ++r) {
            if (r % 7 == 0) {  // a delay set afresh now and then, like a ramp's steps
                const double ms = c.delayMs * (r % 14 == 0 ? 1.0 : 0.999);
                s.setDelayMs(ms);
                a.setDelayMs(ms);
                b.setDelayMs(ms);
            }
            run = std::min(1 + static_cast<int>(seed % 19), c.frames - k);
            noise();
            const float* in[2] = {inL.data() + k, inR.data() + k};
            float* out[2] = {outL.data() + k, outR.data() + k};
            s.render(run, in, out);
            for (int f = k; f < k + run; ++f) {
                float l, rr;
                if (c.pingPong) {
                    l = a.push((inL[f] + inR[f]) * 0.5f + c.feedback * b.getLastOutput());
                    rr = b.push(l);
                } else {
                    l = a.push(inL[f]);
                    rr = b.push(inR[f]);
                }
                const float wantL = c.mix * inL[f] + (1.0f - c.mix) * l;
                const float wantR = c.mix * inR[f] + (1.0f - c.mix) * rr;
                if (std::memcmp(&wantL, &outL[f], 4) != 0 || std::memcmp(&wantR, &outR[f], 4) != 0) {
                    ADD_FAILURE() << "delay " << c.delayMs << " ms, ping-pong " << c.pingPong << ": frame " << f
                                  << " gives " << outL[f] << ", " << outR[f] << " for " << wantL << ", " << wantR;
                    k = c.frames;
                    break;
                }
            }
        }
    }

    // A mono stream in place: both inputs and the left output are one buffer.
    for (bool pingPong : {false, true}) {
        StereoDelay inPlace, apart;
        for (StereoDelay* d : {&inPlace, &apart}) {
            d->init(1000.0, 100.0);
            d->setDelayMs(11.3);
            d->setFeedback(0.5f);
            d->setPingPongMode(pingPong);
            d->setDryWetMix(0.3f);
        }
        std::vector<float> mono(64), copy, outL(64), outR(64), scratch(64);
        for (int i = 0; i < 64; ++i) mono[i] = static_cast<float>(i % 5) - 2.0f;
        copy = mono;
        for (int rep = 0; rep < 4; ++rep) {
            const float* a[2] = {mono.data(), mono.data()};
            float* ao[2] = {mono.data(), scratch.data()};
            inPlace.render(64, a, ao);
            const float* b[2] = {copy.data(), copy.data()};
            float* bo[2] = {outL.data(), outR.data()};
            apart.render(64, b, bo);
            ASSERT_EQ(mono, outL) << pingPong;
            ASSERT_EQ(scratch, outR) << pingPong;
            copy = mono;
        }
    }
}
