#include "brindle/samplers/core/SamplerVoice.hpp"

#include "platform/testing/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace BrindleCore;

namespace {

constexpr float kRate = 44100.0f;

std::unique_ptr<SampleBuffer> makeBuffer(const std::vector<float>& planar, int channels,
                                         float noteFrequency = 440.0f) {
    auto b = std::make_unique<SampleBuffer>();
    b->init(kRate, channels, static_cast<int>(planar.size()) / channels);
    std::copy(planar.begin(), planar.end(), b->samples.get());
    b->noteFrequency = noteFrequency;
    return b;
}

std::vector<float> sine(int frames, double cyclesPerFrame) {
    std::vector<float> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = static_cast<float>(std::sin(2 * M_PI * cyclesPerFrame * i));
    return v;
}

double maxJump(const std::vector<float>& v) {
    double m = 0;
    for (std::size_t i = 1; i < v.size(); ++i) m = std::max(m, std::fabs(double(v[i]) - v[i - 1]));
    return m;
}

struct Settings {
    float master = 1, pitchOffset = 0, cutoffMultiple = -1, keyTracking = 1, strength = 0,
          velocityScaling = 0, resonance = 1, pitchSemitones = 0, vibratoDepth = 0,
          vibratoFrequency = 5, vintage = 0, juno = 0, userCutoff = 22050;
};

// A voice wired to its own envelope settings, rendered chunk by chunk like the core does.
struct Rig {
    AHDSHREnvelopeParameters amp;
    ADSREnvelopeParameters filter, pitch;
    float glide = 0;
    Settings s;
    SamplerVoice v;
    std::vector<float> left, right;

    Rig() {
        amp.sampleRate = filter.sampleRate = pitch.sampleRate = kRate / 16;
        v.ampEnv.pParameters = &amp;
        v.filterEnv.pParameters = &filter;
        v.pitchEnv.pParameters = &pitch;
        v.glideSecPerOctave = &glide;
        v.init(kRate);
    }
    void setRelease(float seconds) {
        amp.releaseSteps = seconds * amp.sampleRate;
        v.ampEnv.updateParams();
    }
    void start(SampleBuffer* b, float frequency = 440.0f, float volume = 1.0f) {
        v.start(60, kRate, frequency, volume, b, false, false, false);
    }
    // Renders chunks of 16 frames; false when the voice was freed.
    bool render(int chunks, int frames = 16) {
        for (int c = 0; c < chunks; ++c) {
            if (v.noteNumber < 0) return false;
            std::size_t at = left.size();
            left.resize(at + frames);
            right.resize(at + frames);
            if (v.prepToGetSamples(frames, s.master, s.pitchOffset, s.cutoffMultiple, s.keyTracking,
                                   s.strength, s.velocityScaling, s.resonance, s.pitchSemitones,
                                   s.vibratoDepth, s.vibratoFrequency, s.vintage, s.juno, 0,
                                   s.userCutoff) ||
                v.getSamples(frames, &left[at], &right[at], s.juno != 0)) {
                v.stop();
                return false;
            }
        }
        return true;
    }
};

}  // namespace

TEST(SamplerVoice, InterpolatesAtFractionalPositionsWithAGainRampAtTheStart) {
    std::vector<float> ramp(200);
    for (int i = 0; i < 200; ++i) ramp[i] = static_cast<float>(i);
    auto b = makeBuffer(ramp, 1);
    Rig r;
    r.start(b.get(), 220.0f);  // half speed
    ASSERT_TRUE(r.render(4));
    // The first chunk ramps from 0 to full gain, frame by frame.
    EXPECT_NEAR(r.left[0], 0.0f * (1.0f / 16), 1e-5);
    EXPECT_NEAR(r.left[1], 0.5f * (2.0f / 16), 1e-5);
    for (int k = 16; k < 64; ++k) EXPECT_NEAR(r.left[k], 0.5f * k, 1e-4) << k;
    EXPECT_EQ(r.left, r.right);  // a mono buffer plays on both sides
}

TEST(SamplerVoice, StereoBuffersPlayTheirOwnChannels) {
    std::vector<float> planar(100, 0.25f);
    std::fill(planar.begin() + 50, planar.end(), -0.5f);
    auto b = makeBuffer(planar, 2);
    Rig r;
    r.start(b.get());
    ASSERT_TRUE(r.render(2));
    EXPECT_FLOAT_EQ(r.left[20], 0.25f);
    EXPECT_FLOAT_EQ(r.right[20], -0.5f);
}

TEST(SamplerVoice, EndPointIsReadThenTheSampleRunsOut) {
    auto b = makeBuffer({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1);
    b->endPoint = 5;
    Rig r;
    r.start(b.get());
    std::vector<float> l(16, 7.0f), rr(16, 7.0f);
    ASSERT_FALSE(r.v.prepToGetSamples(16, 1, 0, -1, 1, 0, 0, 1, 0, 0, 5, 0, 0, 0, 22050));
    EXPECT_TRUE(r.v.getSamples(16, l.data(), rr.data(), false));
    EXPECT_GT(l[5], 7.0f);      // the frame on the end point is read
    EXPECT_EQ(l[6], 7.0f);      // the rest of the chunk is untouched
}

TEST(SamplerVoice, BadPointsAndPitchesNeverReadOutsideTheData) {
    struct Case {
        float endPoint, startPoint, noteFrequency, pitchOffset;
        bool looping;
        float loopStart, loopEnd;
    } cases[] = {
        {1e6f, 0, 440, 0, false, 0, 0},        // end point far past the data
        {1e30f, 0, 440, 0, true, 5, 1e30f},    // and a loop out there too
        {9, 50, 440, 0, false, 0, 0},          // start point past the end
        {9, 0, 0, 0, false, 0, 0},             // no root frequency: infinite speed
        {9, 0, -440, 0, false, 0, 0},          // negative speed
        {9, 0, 440, std::nanf(""), false, 0, 0},
        {9, 0, 440, 600, true, 2, 3},          // a loop far shorter than one step
        {9, 0, 440, 0, true, 8, 2},            // loop start after loop end
    };
    for (const Case& c : cases) {
        auto b = makeBuffer(std::vector<float>(10, 0.5f), 1, c.noteFrequency);
        b->endPoint = c.endPoint;
        b->startPoint = c.startPoint;
        b->isLooping = c.looping;
        b->loopStartPoint = c.loopStart;
        b->loopEndPoint = c.loopEnd;
        Rig r;
        r.s.pitchOffset = c.pitchOffset;
        r.start(b.get());
        r.render(100);
        for (float x : r.left) ASSERT_TRUE(std::isfinite(x));
    }
    // A buffer without data plays silence until it runs out.
    SampleBuffer empty;
    Rig r;
    r.start(&empty);
    r.render(2);
    for (float x : r.left) EXPECT_EQ(x, 0.0f);
}

TEST(SamplerVoice, LoopsWhileHeldAndRunsOnAfterRelease) {
    const int frames = 1000;
    for (bool loopThru : {false, true}) {
        auto b = makeBuffer(sine(frames, 0.01), 1);
        b->isLooping = true;
        b->loopStartPoint = 100;
        b->loopEndPoint = 900;  // 8 whole cycles
        Rig r;
        r.setRelease(0.5f);
        r.start(b.get(), 440.0f);
        ASSERT_TRUE(r.render(200));  // 3200 frames: looping
        // Past the onset ramp, no step is larger than the sine's own slope: no click at the loop.
        EXPECT_LT(maxJump({r.left.begin() + 16, r.left.end()}), 2 * M_PI * 0.01 + 1e-3);
        r.v.release(loopThru);
        bool alive = r.render(40);
        EXPECT_EQ(alive, loopThru) << "without loopThruRelease the sample runs on to its end";
    }
}

TEST(SamplerVoice, GlidesFromTheVoicesLastFrequency) {
    auto b = makeBuffer(std::vector<float>(100000, 0.5f), 1);
    Rig r;
    r.glide = 0.1f;  // seconds per octave
    r.start(b.get(), 440.0f);
    EXPECT_EQ(r.v.glideOffset, 0.0f);  // the first note has nothing to glide from
    r.render(1);
    r.v.stop();
    r.start(b.get(), 880.0f);
    EXPECT_FLOAT_EQ(r.v.glideOffset, -12.0f);  // starts an octave down, even after the voice was freed
    r.render(1);
    EXPECT_NEAR(r.v.glideOffset, -12.0f + 16.0f / kRate * 12.0f / 0.1f, 1e-4);
    r.render(1000);
    EXPECT_EQ(r.v.glideOffset, 0.0f);
    EXPECT_NEAR(r.v.reader.pitchRatio, 1.0, 1e-9);
}

TEST(SamplerVoice, LegatoKeepsSamplePositionEnvelopeAndVolume) {
    auto b = makeBuffer(std::vector<float>(100000, 0.5f), 1);
    Rig r;
    r.start(b.get(), 440.0f, 0.8f);
    r.render(10);
    double pos = r.v.reader.position;
    int seg = r.v.ampEnv.currentSegment();
    r.v.restartNewNoteLegato(64, kRate, 880.0f, false, false);
    EXPECT_EQ(r.v.reader.position, pos);
    EXPECT_EQ(r.v.ampEnv.currentSegment(), seg);
    EXPECT_EQ(r.v.noteGain, 0.8f);
    EXPECT_EQ(r.v.currentBuffer, b.get());
    EXPECT_DOUBLE_EQ(r.v.reader.increment, 2.0);
    r.render(1);
    EXPECT_NEAR(r.v.reader.position - pos, 32.0, 1e-9);
    EXPECT_LT(maxJump(r.left), 0.5 / 16 + 1e-6);
}

TEST(SamplerVoice, NoClickAtStartEndAndRestart) {
    auto up = makeBuffer(std::vector<float>(100000, 1.0f), 1);
    auto down = makeBuffer(std::vector<float>(100000, -1.0f), 1);
    Rig r;  // no attack and no release: the hardest case
    r.start(up.get());
    r.render(50);
    r.v.restartSameNote(1.0f, down.get());  // the fade passes through zero before the new sound
    r.render(60);
    EXPECT_FLOAT_EQ(r.left.back(), -1.0f);
    EXPECT_EQ(r.v.currentBuffer, down.get());
    r.v.release(false);
    EXPECT_FALSE(r.render(5));
    r.left.push_back(0.0f);  // what follows the freed voice
    EXPECT_LE(maxJump(r.left), 1.0 / 16 + 1e-6);
    EXPECT_FLOAT_EQ(r.left.front(), 1.0f / 16);
}

TEST(SamplerVoice, FilterLaws) {
    auto b = makeBuffer(sine(100000, 0.2), 1);  // 8820 Hz tone
    // Filter off: unfiltered under both laws.
    for (float vintage : {0.0f, 1.0f}) {
        Rig r;
        r.s.vintage = vintage;
        r.start(b.get(), 440.0f);
        r.render(20);
        EXPECT_FALSE(r.v.filterActive);
        EXPECT_GT(*std::max_element(r.left.begin() + 160, r.left.end()), 0.95f);
    }
    // Standard law: cutoff = note frequency x (1 + multiple); at 440 Hz x 2 the tone is cut.
    {
        Rig r;
        r.s.cutoffMultiple = 1;
        r.start(b.get(), 440.0f);
        r.render(40);
        EXPECT_TRUE(r.v.filterActive);
        EXPECT_NEAR(r.v.leftFilter.lastCutoff, 880.0, 0.1);
        EXPECT_LT(*std::max_element(r.left.begin() + 320, r.left.end()), 0.02f);
    }
    // Vintage law: key tracking raises the cutoff above 130.81 Hz and 22050 Hz is the ceiling.
    {
        Rig low, high;
        low.s.vintage = high.s.vintage = 1;
        low.s.cutoffMultiple = high.s.cutoffMultiple = 0;
        low.s.userCutoff = high.s.userCutoff = 1000;
        low.start(b.get(), 100.0f);
        high.start(b.get(), 1000.0f);
        low.render(2);
        high.render(2);
        EXPECT_NEAR(low.v.leftFilter.lastCutoff, 1000.0, 1e-3);
        EXPECT_GT(high.v.leftFilter.lastCutoff, 1000.0);
        Rig top;
        top.s.vintage = 1;
        top.s.cutoffMultiple = 0;
        top.s.strength = 5;
        top.start(b.get(), 1000.0f);
        top.render(2);
        EXPECT_DOUBLE_EQ(top.v.leftFilter.lastCutoff, 22050.0);
    }
}

TEST(SamplerVoice, NothingAllocatesWhilePlaying) {
    auto b = makeBuffer(sine(1000, 0.01), 2);
    b->isLooping = true;
    b->loopEndPoint = 400;
    Rig r;
    r.s.cutoffMultiple = 2;
    r.left.reserve(100000);
    r.right.reserve(100000);
    AllocationCounter counter;
    for (float juno : {0.0f, 1.0f}) {
        r.s.juno = juno;
        r.start(b.get());
        r.render(20);
        r.v.restartNewNote(62, kRate, 500.0f, 0.5f, b.get(), false, true, juno != 0);
        r.render(20);
        r.v.restartNewNoteLegato(64, kRate, 550.0f, true, juno != 0);
        r.v.release(true);
        r.render(20);
        r.v.stop();
    }
    EXPECT_EQ(counter.count(), 0u);
}
