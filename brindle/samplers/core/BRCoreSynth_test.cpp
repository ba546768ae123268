/*
 * Drives the synth engine through its public calls and judges it by the samples it renders and by
 * the note each voice still holds. Most tests share a fixture that seeds the common phase
 * generator, initialises the engine and sets a one-second release. A release counts as finished
 * when, after rendering for longer than it lasts, no voice holds the note. One test runs a single
 * voice without the engine, supplying its envelope parameters and preparing it once per 16-frame
 * chunk.
 */
#include "brindle/samplers/core/BRCoreSynth.hpp"

#include "brindle/samplers/core/EnsembleOscillator.hpp"
#include "brindle/samplers/core/SynthVoice.hpp"
#include "platform/testing/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

float hz(unsigned n) { return 440.0f * std::pow(2.0f, (static_cast<float>(n) - 69.0f) / 12.0f); }

std::vector<float> render(BRCoreSynth& s, unsigned frames, std::vector<float>* right = nullptr) {
    // The engine adds into its outputs, so these buffers must start at zero for the result to be
    // the engine's sound alone.
    std::vector<float> l(frames), r(frames);
    float* bufs[2] = {l.data(), r.data()};
    s.render(2, frames, bufs);
    if (right) *right = r;
    return l;
}

double peak(const std::vector<float>& v) {
    double m = 0;
    // A NaN compares false inside std::max and is skipped, so a peak cannot reveal one; tests that
    // care check isfinite on each sample.
    for (float x : v) m = std::max(m, std::fabs(static_cast<double>(x)));
    return m;
}

int busy(const BRCoreSynth& s) {
    int n = 0;
    for (int v = 0; v < BRCoreSynth::voiceCount; ++v) n += s.voiceNoteNumber(v) >= 0;
    return n;
}

struct Synth : ::testing::Test {
    BRCoreSynth s;
    void SetUp() override {
        // Seed before init: oscillators draw their start phases when they are initialised, so a
        // later seed would not affect them.
        BrindleCore::EnsembleOscillator::seedPhaseGenerator(42);
        s.init(kRate);
        s.setAmpReleaseDurationSeconds(1.0f);
    }
};

}  // namespace

TEST_F(Synth, PlaysAndReleases) {
    s.playNote(60, 100, hz(60));
    auto l = render(s, 4096);
    EXPECT_GT(peak(l), 0.05);
    for (float x : l) ASSERT_TRUE(std::isfinite(x));
    s.stopNote(60, false);
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 0);
}

TEST_F(Synth, StealsTheVoiceReleasedLongestAgoThenTheOldest) {
    // Notes 40 to 71 fill all 32 voices in order, so voice v holds note 40 + v.
    for (unsigned n = 0; n < 32; ++n) s.playNote(40 + n, 100, hz(40 + n));
    render(s, 256);
    s.stopNote(45, false);  // voice 5, released first
    s.stopNote(50, false);  // voice 10
    s.playNote(100, 100, hz(100));
    EXPECT_EQ(s.voiceNoteNumber(5), 100);
    EXPECT_EQ(s.voiceNoteNumber(10), 50);
    s.playNote(101, 100, hz(101));
    EXPECT_EQ(s.voiceNoteNumber(10), 101);
    s.playNote(102, 100, hz(102));  // nobody releasing: the voice touched longest ago
    EXPECT_EQ(s.voiceNoteNumber(0), 102);
    // A quick note-off for the stolen note still reaches it: no hung note.
    s.setAmpReleaseDurationSeconds(0.01f);
    s.stopNote(102, false);
    render(s, 8192);
    EXPECT_EQ(s.voiceNoteNumber(0), -1);
}

TEST_F(Synth, VelocityZeroAndThePedal) {
    s.playNote(60, 100, hz(60));
    s.playNote(60, 0, hz(60));  // a note-off
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 0);

    s.sustainPedal(true);
    s.playNote(62, 100, hz(62));
    s.stopNote(62, false);
    // Two seconds outlast the one-second release, so a voice still busy here is held by the pedal
    // and not merely fading.
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 1);  // held by the pedal
    s.sustainPedal(false);
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 0);
}

// Lifting the pedal lets go of every key it held, not only the lowest; a key still down sounds on.
TEST_F(Synth, LiftingThePedalReleasesEveryKeyItHeld) {
    s.sustainPedal(true);
    // Note 72 is never lifted before the pedal, so four voices stay busy at first and exactly one
    // remains afterwards.
    for (unsigned n : {60u, 64u, 67u, 72u}) s.playNote(n, 100, hz(n));
    for (unsigned n : {60u, 64u, 67u}) s.stopNote(n, false);
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 4);
    s.sustainPedal(false);
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 1);
    s.stopNote(72, false);
    render(s, 2 * 44100);
    EXPECT_EQ(busy(s), 0);
}

TEST_F(Synth, NoClicksAtStartRestartAndEnd) {
    s.setAmpReleaseDurationSeconds(0.0f);  // the hardest case: no attack, no release
    std::vector<float> all;
    auto add = [&](std::vector<float> v) { all.insert(all.end(), v.begin(), v.end()); };
    s.playNote(48, 127, hz(48));
    add(render(s, 2048));
    s.playNote(48, 60, hz(48));  // restruck: fades, then starts again at the new volume
    add(render(s, 2048));
    s.stopNote(48, false);
    add(render(s, 256));
    EXPECT_EQ(busy(s), 0);
    // Compare with the sound's own largest step while it sustains.
    double own = 0;
    // Measured from the second half of the first block, clear of the note's start and before the
    // restrike at frame 2048.
    for (std::size_t i = 1025; i < 2048; ++i) own = std::max(own, std::fabs(double(all[i]) - all[i - 1]));
    double worst = 0;
    // The blocks are joined, so this also covers the steps across the restrike at 2048 and the
    // note-off at 4096.
    for (std::size_t i = 1; i < all.size(); ++i) worst = std::max(worst, std::fabs(double(all[i]) - all[i - 1]));
    EXPECT_LE(worst, own * 1.5 + 1e-6);
}

TEST_F(Synth, ExtremePitchesStayFiniteAndSeededRunsRepeat) {
    s.playNote(60, 100, 30000.0f);  // above half the sample rate
    s.playNote(61, 100, hz(61));
    s.pitchBend = 1000.0f;
    auto l = render(s, 1024);
    for (float x : l) ASSERT_TRUE(std::isfinite(x));

    BrindleCore::EnsembleOscillator::seedPhaseGenerator(9);
    BRCoreSynth a;
    a.init(kRate);
    // Seeded again so that b draws the same start phases as a; otherwise it would continue the
    // sequence where a left off and the exact comparison would fail.
    BrindleCore::EnsembleOscillator::seedPhaseGenerator(9);
    BRCoreSynth b;
    b.init(kRate);
    a.playNote(60, 100, hz(60));
    b.playNote(60, 100, hz(60));
    EXPECT_EQ(render(a, 512), render(b, 512));
}

TEST(SynthVoice, NoFilterStagesPassTheOscillatorsUnfiltered) {
    BrindleCore::WaveStack stack;
    std::vector<float> sq(1024);
    for (int i = 0; i < 1024; ++i) sq[i] = i < 512 ? 0.5f : -0.5f;
    stack.initStack(sq.data(), 512);
    auto run = [&](int stages) {
        BrindleCore::SynthVoiceParameters p;
        p.osc1 = {1, 0, 0, 0, 1};
        p.filterStageCount = stages;
        BrindleCore::ADSREnvelopeParameters amp, filter;
        // Envelopes step once per chunk, so their rate is 44100 / 16 = 2756.25 steps per second.
        amp.sampleRate = filter.sampleRate = kRate / 16;
        BrindleCore::SynthVoice v;
        v.ampEnv.pParameters = &amp;
        v.filterEnv.pParameters = &filter;
        v.init(kRate, &stack, &stack, &stack, &p);
        v.start(1, 60, 441.0f, 1.0f);
        std::vector<float> l(2048), r(2048);
        for (int c = 0; c < 128; ++c) {
            v.prepToGetSamples(1.0f, 1.0f, -0.9f, 0.0f, 1.0f);  // cutoff a tenth of the note
            v.getSamples(16, &l[c * 16], &r[c * 16]);
        }
        // Drops the first 1024 frames, so the peaks compare the settled sound and not its start.
        return std::vector<float>(l.begin() + 1024, l.end());
    };
    auto dry = run(0), wet = run(2);
    EXPECT_NEAR(peak(dry), 0.5, 0.1);  // centred phase at half gain, the stack at twice the cycle
    EXPECT_LT(peak(wet), 0.1 * peak(dry));
}

TEST_F(Synth, NothingAllocatesInPlayStopPedalOrRender) {
    // Allocated before the counter exists, so the test's own buffers are not counted.
    std::vector<float> l(4096), r(4096);
    float* bufs[2] = {l.data(), r.data()};
    AllocationCounter counter;
    for (unsigned n = 30; n < 70; ++n) s.playNote(n, 100, hz(n));  // steals past 32
    s.render(2, 4096, bufs);
    s.sustainPedal(true);
    // Notes 30 to 69 are 40 notes for 32 voices, so some of these note-offs are for notes already
    // stolen.
    for (unsigned n = 30; n < 70; ++n) s.stopNote(n, false);
    s.sustainPedal(false);
    s.playNote(50, 90, hz(50));
    s.stopNote(50, true);
    s.render(2, 4096, bufs);
    EXPECT_EQ(counter.count(), 0u);
}
