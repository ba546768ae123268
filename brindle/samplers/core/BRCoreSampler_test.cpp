#include "brindle/samplers/core/BRCoreSampler.hpp"

#include "brindle/samplers/core/MappedSample.hpp"
#include "brindle/samplers/core/SamplerVoice.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"
#include "platform/testing/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

struct SampleFixture {
    int root = 60, lowKey = 0, highKey = 127, lowVelocity = -1, highVelocity = -1;
    std::vector<float> data = std::vector<float>(100000, 1.0f);  // channels x frames values
    int channels = 1;
    bool looping = false;
    float loopStart = 0, loopEnd = 0;
};

void load(BRCoreSampler& s, SampleFixture fx) {
    BRSampleDataDescriptor d{};
    d.sampleDescriptor.noteNumber = fx.root;
    d.sampleDescriptor.noteFrequency = 440.0f * std::pow(2.0f, (fx.root - 69) / 12.0f);
    d.sampleDescriptor.minimumNoteNumber = fx.lowKey;
    d.sampleDescriptor.maximumNoteNumber = fx.highKey;
    d.sampleDescriptor.minimumVelocity = fx.lowVelocity;
    d.sampleDescriptor.maximumVelocity = fx.highVelocity;
    d.sampleDescriptor.isLooping = fx.looping;
    d.sampleDescriptor.loopStartPoint = fx.loopStart;
    d.sampleDescriptor.loopEndPoint = fx.loopEnd;
    d.sampleRate = static_cast<float>(kRate);
    d.channelCount = fx.channels;
    d.sampleCount = static_cast<int32_t>(fx.data.size() / fx.channels);
    d.data = fx.data.data();
    s.loadSampleData(d);
}

// A noisy tone, looping over the middle of its data.
SampleFixture noisyLoop() {
    SampleFixture f;
    for (std::size_t i = 0; i < f.data.size(); ++i)
        f.data[i] = 0.5f * std::sin(0.031f * static_cast<float>(i)) + 0.2f * std::sin(1.7f * static_cast<float>(i * i % 977));
    f.looping = true;
    f.loopStart = 0.1f;
    f.loopEnd = 0.9f;
    return f;
}

struct Output {
    std::vector<float> left, right;
};

Output render(BRCoreSampler& s, unsigned frames) {
    Output o{std::vector<float>(frames), std::vector<float>(frames)};
    float* bufs[2] = {o.left.data(), o.right.data()};
    s.render(2, frames, bufs);
    return o;
}

int busyVoices(const BRCoreSampler& s) {
    int n = 0;
    for (int v = 0; v < BRCoreSampler::voiceCount; ++v) n += s.voiceNoteNumber(v) >= 0;
    return n;
}

struct Sampler : ::testing::Test {
    BRCoreSampler s;
    void SetUp() override {
        s.init(kRate);
        s.setADSRReleaseDurationSeconds(0.01f);
    }
};

int zeroCrossings(const std::vector<float>& v) {
    int n = 0;
    for (std::size_t i = 1; i < v.size(); ++i) n += (v[i - 1] < 0) != (v[i] < 0);
    return n;
}

}  // namespace

TEST_F(Sampler, LevelFollowsVelocityAndMasterVolume) {
    load(s, {});
    s.buildKeyMap();
    s.masterVolume = 0.5f;
    s.playNote(60, 100);
    Output o = render(s, 256);
    EXPECT_NEAR(o.left[200], 100.0f / 127 * 0.5f, 1e-6);
    EXPECT_EQ(o.left, o.right);
}

TEST_F(Sampler, PitchFollowsTheKeyFromTheSampleRoot) {
    SampleFixture fx;
    fx.root = 69;
    fx.data.resize(88200);
    for (std::size_t i = 0; i < fx.data.size(); ++i) fx.data[i] = std::sin(2 * M_PI * 440 * i / kRate);
    load(s, fx);
    s.buildKeyMap();
    s.playNote(81, 127);
    Output o = render(s, 44100);
    EXPECT_NEAR(zeroCrossings(o.left) / 2.0, 880.0, 2.0);
    // The key-A tuning moves new notes...
    s.stopNote(81, true);
    s.keyATuning = 220;
    s.playNote(81, 127);
    o = render(s, 44100);
    EXPECT_NEAR(zeroCrossings(o.left) / 2.0, 440.0, 2.0);
    // ...but not the key maps, which follow the key frequencies.
    s.buildKeyMap();
    EXPECT_NE(s.lookupSample(81, 100), nullptr);
}

// The vibrato's oscillator runs on while its depth is zero: a vibrato turned up later starts
// where it would have been, whatever the cycles were.
TEST(SamplerVibrato, RunsOnWithoutDepth) {
    auto play = [](float depthBefore, unsigned cycle) {
        BRCoreSampler s;
        s.init(kRate);
        load(s, noisyLoop());
        s.buildKeyMap();
        s.vibratoFrequency = 3.7f;
        s.vibratoDepth = depthBefore;
        std::vector<float> l(cycle), r(cycle);
        float* bufs[2] = {l.data(), r.data()};
        for (int k = 0; k < 20000 / static_cast<int>(cycle); ++k) s.render(2, cycle, bufs);
        s.vibratoDepth = 2.0f;
        s.playNote(64, 100);
        return render(s, 8000).left;
    };
    for (unsigned cycle : {16u, 40u, 256u}) {
        SCOPED_TRACE(cycle);
        const std::vector<float> skipped = play(0.0f, cycle), read = play(2.0f, cycle);
        ASSERT_EQ(skipped.size(), read.size());
        for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(skipped[i], read[i]) << "frame " << i;
    }
}

TEST_F(Sampler, KeyMapsByKeyAndVelocity) {
    load(s, {.root = 48, .lowKey = 40, .highKey = 55, .lowVelocity = 0, .highVelocity = 63});
    load(s, {.root = 48, .lowKey = 40, .highKey = 55, .lowVelocity = 64, .highVelocity = 127});
    load(s, {.root = 72, .lowKey = 56, .highKey = 90});
    s.buildKeyMap();
    MappedSample* soft = s.lookupSample(48, 10);
    MappedSample* loud = s.lookupSample(48, 100);
    ASSERT_NE(soft, nullptr);
    ASSERT_NE(loud, nullptr);
    EXPECT_NE(soft, loud);
    EXPECT_EQ(s.lookupSample(55, 64), loud);  // range bounds are inclusive
    EXPECT_EQ(s.lookupSample(39, 64), nullptr);
    MappedSample* high = s.lookupSample(70, 1);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(s.lookupSample(70, 127), high);  // a key map of one sample plays at every velocity
    EXPECT_EQ(high->noteNumber, 72);

    // Nearest root in hertz: key 59 (246.9 Hz) is nearer 48 (130.8) than 72 (523.3).
    s.buildSimpleKeyMap();
    EXPECT_EQ(s.lookupSample(59, 100)->noteNumber, 48);
    EXPECT_EQ(s.lookupSample(66, 100)->noteNumber, 72);
    EXPECT_EQ(s.lookupSample(20, 10), soft);  // both roots at 48 land there; velocity decides
    EXPECT_EQ(s.lookupSample(20, 100), loud);
    EXPECT_EQ(s.lookupSample(128, 100), nullptr);

    // Two or more samples and no matching velocity: the note is dropped.
    s.unloadAllSamples();
    load(s, {.lowVelocity = 0, .highVelocity = 10});
    load(s, {.lowVelocity = 20, .highVelocity = 30});
    s.buildKeyMap();
    s.playNote(60, 15);
    EXPECT_EQ(busyVoices(s), 0);
}

TEST_F(Sampler, SixtyFifthNoteIsDroppedWithoutStealing) {
    load(s, {});
    s.buildKeyMap();
    for (unsigned n = 0; n < 64; ++n) s.playNote(n, 100);
    EXPECT_EQ(busyVoices(s), 64);
    s.playNote(100, 100);
    EXPECT_EQ(busyVoices(s), 64);
    for (int v = 0; v < 64; ++v) EXPECT_EQ(s.voiceNoteNumber(v), v);
    render(s, 64);
    s.stopNote(100, false);  // nobody holds it
    EXPECT_EQ(busyVoices(s), 64);
}

TEST_F(Sampler, VelocityZeroEndsTheNote) {
    load(s, {});
    s.buildKeyMap();
    s.playNote(60, 100);
    render(s, 64);
    s.playNote(60, 0);
    render(s, 4096);
    EXPECT_EQ(busyVoices(s), 0);
    s.playNote(61, 0);  // never a silent voice
    EXPECT_EQ(busyVoices(s), 0);
}

TEST_F(Sampler, RestrikingASoundingNoteRestartsItsVoice) {
    load(s, {.lowVelocity = 0, .highVelocity = 63});
    load(s, {.lowVelocity = 64, .highVelocity = 127, .data = std::vector<float>(100000, -1.0f)});
    s.buildKeyMap();
    s.playNote(60, 40);
    Output a = render(s, 256);
    s.playNote(60, 127);
    EXPECT_EQ(busyVoices(s), 1);
    Output b = render(s, 2048);
    EXPECT_NEAR(b.left.back(), -1.0f, 1e-6);  // the loud sample at the new velocity
    std::vector<float> all = a.left;
    all.insert(all.end(), b.left.begin(), b.left.end());
    double jump = 0;
    for (std::size_t i = 1; i < all.size(); ++i) jump = std::max(jump, std::fabs(double(all[i]) - all[i - 1]));
    EXPECT_LE(jump, 1.0 / 16 + 1e-6);
}

TEST_F(Sampler, MonophonicReturnsToTheLowestHeldKey) {
    load(s, {});
    s.buildKeyMap();
    s.isMonophonic = true;
    s.playNote(60, 127);
    s.playNote(64, 127);
    s.playNote(67, 127);  // pressed last
    EXPECT_EQ(s.voiceNoteNumber(0), 67);
    EXPECT_EQ(busyVoices(s), 1);
    render(s, 256);
    s.stopNote(67, false);
    EXPECT_EQ(s.voiceNoteNumber(0), 60);
    Output o = render(s, 4096);
    EXPECT_NEAR(o.left.back(), 100.0f / 127, 1e-5);
}

TEST_F(Sampler, MonophonicLegatoKeepsTheRunningSample) {
    SampleFixture ramp;
    ramp.data.resize(100000);
    for (std::size_t i = 0; i < ramp.data.size(); ++i) ramp.data[i] = static_cast<float>(i) / 100000;
    load(s, ramp);
    s.buildKeyMap();
    s.isMonophonic = s.isLegato = true;
    s.playNote(60, 127);
    Output a = render(s, 1024);
    s.playNote(72, 127);  // an octave up: twice the speed, same position and envelope
    Output b = render(s, 16);
    EXPECT_NEAR(b.left[15] - b.left[14], 2 * (a.left[1023] - a.left[1022]), 1e-6);
    EXPECT_NEAR(b.left[0], a.left[1023] + 1.0f / 100000, 1e-7);  // no jump in position
}

TEST_F(Sampler, PedalHoldsReleasedKeys) {
    load(s, {});
    s.buildKeyMap();
    s.sustainPedal(true);
    s.playNote(60, 100);
    s.playNote(62, 100);
    s.stopNote(60, false);
    render(s, 4096);
    EXPECT_EQ(busyVoices(s), 2);
    s.stopNote(62, true);  // an immediate stop ignores the pedal
    EXPECT_EQ(busyVoices(s), 1);
    s.sustainPedal(false);
    render(s, 4096);
    EXPECT_EQ(busyVoices(s), 0);
}

// Lifting the pedal lets go of every key it held, not only the lowest; a key still down sounds on.
TEST_F(Sampler, LiftingThePedalReleasesEveryKeyItHeld) {
    load(s, {});
    s.buildKeyMap();
    s.sustainPedal(true);
    for (unsigned n : {60u, 64u, 67u, 72u}) s.playNote(n, 100);
    for (unsigned n : {60u, 64u, 67u}) s.stopNote(n, false);
    render(s, 4096);
    EXPECT_EQ(busyVoices(s), 4);
    s.sustainPedal(false);
    render(s, 4096);
    EXPECT_EQ(busyVoices(s), 1);
    s.stopNote(72, false);
    render(s, 4096);
    EXPECT_EQ(busyVoices(s), 0);
}

TEST_F(Sampler, MutingSilencesAtTheNextRenderAndRefusesNotes) {
    load(s, {});
    s.buildKeyMap();
    s.playNote(60, 100);
    render(s, 64);
    s.stopAllVoices();
    Output o = render(s, 64);
    EXPECT_EQ(*std::max_element(o.left.begin(), o.left.end()), 0.0f);
    s.playNote(62, 100);
    EXPECT_EQ(busyVoices(s), 0);
    s.restartVoices();
    s.playNote(62, 100);
    EXPECT_EQ(busyVoices(s), 1);
}

TEST_F(Sampler, WithoutAKeyMapNotesAreSilentButKeysAreHeld) {
    load(s, {});
    s.isMonophonic = true;
    s.playNote(60, 100);  // no key map yet
    EXPECT_EQ(busyVoices(s), 0);
    s.buildKeyMap();
    s.playNote(64, 100);
    s.stopNote(64, false);
    EXPECT_EQ(s.voiceNoteNumber(0), 60);  // returns to the key held before the map existed
}

// A mono voice that goes back to a key still held sounds at that key's pitch, not the released
// key's: middle C, then G held over it and let go, is middle C again, legato or not.
TEST_F(Sampler, AMonoReturnToAHeldKeyTakesItsPitch) {
    SampleFixture fx;  // a sine at its root, middle C
    const double c4 = 440.0 * std::pow(2.0, -9.0 / 12.0);
    for (std::size_t i = 0; i < fx.data.size(); ++i)
        fx.data[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * c4 * static_cast<double>(i) / kRate));
    for (bool legato : {false, true}) {
        SCOPED_TRACE(legato);
        BRCoreSampler m;
        m.init(kRate);
        load(m, fx);
        m.buildKeyMap();
        m.isMonophonic = true;
        m.isLegato = legato;
        m.playNote(60, 100);
        render(m, 512);
        m.playNote(67, 100);
        render(m, 4410);
        m.stopNote(67, false);
        render(m, 2205);  // past the turn
        const Output o = render(m, 44100);
        EXPECT_NEAR(zeroCrossings(o.left) / 2.0, c4, 1.0);
        EXPECT_EQ(m.voiceNoteNumber(0), 60);
    }
}

TEST_F(Sampler, LoopsAndRunsOnAfterRelease) {
    SampleFixture fx;
    fx.data.assign(2000, 0.5f);
    fx.looping = true;
    fx.loopStart = 0.25f;
    fx.loopEnd = 0.5f;
    load(s, fx);
    s.buildKeyMap();
    s.setADSRReleaseDurationSeconds(1.0f);
    s.playNote(60, 127);
    render(s, 8000);
    EXPECT_EQ(busyVoices(s), 1);  // still looping
    s.stopNote(60, false);
    render(s, 2000);
    EXPECT_EQ(busyVoices(s), 0);  // ran on to its end within the long release
}

TEST_F(Sampler, RenderSplitsIntoChunksAndNothingAllocates) {
    load(s, {});
    s.buildKeyMap();
    s.filterEnable = true;
    std::vector<float> l(4096), r(4096);
    float* bufs[2] = {l.data(), r.data()};
    AllocationCounter counter;
    for (unsigned n = 30; n < 100; ++n) s.playNote(n, 100);
    s.render(2, 40, bufs);  // 16 + 16 + 8
    s.sustainPedal(true);
    for (unsigned n = 30; n < 60; ++n) s.stopNote(n, false);
    s.playNote(40, 90);
    s.render(2, 4096, bufs);
    s.sustainPedal(false);
    s.isMonophonic = true;
    s.playNote(20, 90);
    s.stopNote(20, false);
    s.render(2, 4096, bufs);
    s.render(2, 16, nullptr);
    EXPECT_EQ(counter.count(), 0u);
}

// A render flushes subnormals for its own length only: the caller's mode is as it was after it.
TEST_F(Sampler, RenderLeavesTheThreadsFlushModeAsItFoundIt) {
    load(s, {});
    s.buildKeyMap();
    s.playNote(60, 100);
    render(s, 64);
    EXPECT_FALSE(ScopedFlushToZero::isActive());
    {
        ScopedFlushToZero ftz;
        render(s, 64);
        EXPECT_TRUE(ScopedFlushToZero::isActive());
    }
}

// Voices render two at a time with their filters side by side; every sample must be what one
// voice after the other gives, whatever the filter, the cycle, and voices that end or run out
// inside a cycle.
TEST(SamplerPairs, GiveTheSamplesOfOneVoiceAfterTheOther) {
    struct Row {
        const char* name;
        bool filter, juno;
        std::vector<unsigned> cycles;
    };
    const Row rows[] = {
        {"no filter", false, false, {256}},
        {"low-pass, whole blocks", true, false, {256}},
        {"low-pass, uneven cycles", true, false, {37, 16, 300, 5, 64}},
        {"Juno, short cycles", true, true, {16, 10, 48}},
    };
    auto renderAll = [](const Row& row, bool pairs) {
        const bool saved = BrindleCore::SamplerVoice::usePairs;
        BrindleCore::SamplerVoice::usePairs = pairs;
        BRCoreSampler s;
        s.init(kRate);
        s.setADSRAttackDurationSeconds(0.01f);
        s.setADSRReleaseDurationSeconds(0.02f);
        s.setFilterAttackDurationSeconds(0.03f);
        s.setFilterDecayDurationSeconds(0.1f);
        s.setFilterSustainFraction(0.4f);
        SampleFixture looped = noisyLoop();  // for most keys
        looped.highKey = 89;
        load(s, looped);
        SampleFixture shortShot;  // runs out inside a cycle
        shortShot.data.assign(3001, 0.25f);
        shortShot.lowKey = 90;
        load(s, shortShot);
        s.buildKeyMap();
        s.filterEnable = row.filter;
        s.isJunoFilter = row.juno;
        s.filterCutoff = 1.5f;
        s.filterResonance = 0.6f;
        s.filterStrength = 4.0f;
        std::vector<float> l(12000), r(12000);
        std::size_t at = 0;
        for (std::size_t k = 0; at < l.size(); ++k) {
            const unsigned frames = std::min<unsigned>(row.cycles[k % row.cycles.size()], l.size() - at);
            if (at == 0)
                for (unsigned n : {40u, 47u, 52u, 59u, 64u, 95u, 71u}) s.playNote(n, 60 + n % 60);
            if (k == 9) s.playNote(76, 90);  // the odd one out, then paired again
            if (k == 20) s.stopNote(47, false);
            if (k == 31) s.stopNote(64, false);
            float* bufs[2] = {l.data() + at, r.data() + at};
            s.render(2, frames, bufs);
            at += frames;
        }
        BrindleCore::SamplerVoice::usePairs = saved;
        return Output{l, r};
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Output pairs = renderAll(row, true), single = renderAll(row, false);
        ASSERT_GT(*std::max_element(single.left.begin(), single.left.end()), 0.1f);
        for (std::size_t i = 0; i < single.left.size(); ++i) {
            ASSERT_EQ(pairs.left[i], single.left[i]) << "frame " << i;
            ASSERT_EQ(pairs.right[i], single.right[i]) << "frame " << i;
        }
    }
}

// Held voices at rest skip their chunk preparation and read each call as one steady run; every
// sample must be what the full preparation gives, through whatever moves them out of rest and
// back: settings, bends, the own vibrato, envelope changes, legato and restarted notes, releases,
// loop wraps and samples running out, at steps below 1, up to 2 and above, in uneven cycles.
TEST(SamplerAtRest, SkippedPreparationsGiveTheSamplesOfFullOnes) {
    struct Row {
        const char* name;
        bool filter, juno, vintage, mono;
        int channels;
    };
    const Row rows[] = {
        {"no filter", false, false, false, false, 1},
        {"no filter, stereo", false, false, false, false, 2},
        {"low-pass", true, false, false, false, 1},
        {"low-pass, stereo", true, false, false, false, 2},
        {"Juno", true, true, false, false, 1},
        {"vintage law", true, false, true, false, 1},
        {"mono legato with glide", true, false, false, true, 1},
    };
    const unsigned cycles[] = {37, 16, 300, 5, 64, 256};
    auto renderAll = [&](const Row& row, bool skip, std::uint64_t& skipped) {
        const bool saved = BrindleCore::SamplerVoice::skipAtRest;
        BrindleCore::SamplerVoice::skipAtRest = skip;
        BRCoreSampler s;
        s.init(kRate);
        s.setADSRAttackDurationSeconds(0.01f);
        s.setADSRDecayDurationSeconds(0.05f);
        s.setADSRSustainFraction(0.7f);
        s.setADSRReleaseDurationSeconds(0.05f);
        s.setFilterAttackDurationSeconds(0.02f);
        s.setFilterDecayDurationSeconds(0.05f);
        s.setFilterSustainFraction(0.4f);
        s.setPitchDecayDurationSeconds(0.03f);
        s.setPitchSustainFraction(0.2f);
        s.pitchADSRSemitones = 2.0f;
        SampleFixture looped = noisyLoop();
        if (row.channels == 2) {
            looped.channels = 2;
            looped.data.resize(2 * looped.data.size());
            for (std::size_t i = looped.data.size() / 2; i < looped.data.size(); ++i)
                looped.data[i] = 0.4f * std::sin(0.017f * static_cast<float>(i));
        }
        looped.highKey = 79;
        load(s, looped);
        SampleFixture shot = looped;  // high keys run out while held
        shot.looping = false;
        shot.lowKey = 80;
        shot.highKey = 127;
        load(s, shot);
        s.buildKeyMap();
        s.filterEnable = row.filter;
        s.isJunoFilter = row.juno;
        s.isVintageFilterADSR = row.vintage;
        s.isMonophonic = s.isLegato = row.mono;
        s.glideRate = row.mono ? 0.05f : 0.0f;
        s.filterCutoff = 1.5f;
        s.filterResonance = 0.6f;
        s.filterStrength = 4.0f;
        const std::size_t total = 4 * 44100;
        std::vector<float> l(total), r(total);
        // What happens at each 0.1 s mark, once the notes are held.
        auto event = [&](int mark) {
            switch (mark) {
                case 0: for (unsigned n : {40u, 52u, 59u, 64u, 71u, 84u, 90u}) s.playNote(n, 60 + n % 60); break;
                case 3: s.filterCutoff = 2.5f; break;
                case 5: s.masterVolume = 0.6f; break;
                case 7: s.pitchBend = 0.5f; break;
                case 9: s.voiceVibratoDepth = 0.3f; break;
                case 11: s.voiceVibratoDepth = 0.0f; break;
                case 13: s.setADSRSustainFraction(0.5f); s.setFilterSustainFraction(0.6f); break;
                case 15: s.playNote(row.mono ? 47 : 52, 100); break;  // legato, or the same note again
                case 18: s.filterResonance = 0.9f; break;
                case 20: s.stopNote(59, false); break;
                case 22: s.playNote(59, 80); break;
                case 25: s.setADSRSustainFraction(0.9f); s.playNote(66, 70); break;
                case 28: s.pitchBend = 0.0f; s.masterVolume = 1.0f; break;
                case 31: for (unsigned n : {40u, 47u, 52u, 59u, 64u, 66u, 71u, 84u, 90u}) s.stopNote(n, false); break;
                default: break;
            }
        };
        int mark = 0;
        for (std::size_t at = 0, k = 0; at < total; ++k) {
            const unsigned frames = std::min<unsigned>(cycles[k % std::size(cycles)], total - at);
            while (static_cast<std::size_t>(mark) * 4410 <= at) event(mark++);
            float* bufs[2] = {l.data() + at, r.data() + at};
            s.render(2, frames, bufs);
            at += frames;
        }
        skipped = s.preparationsSkipped();
        BrindleCore::SamplerVoice::skipAtRest = saved;
        return Output{l, r};
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::uint64_t skipped = 0, none = 0;
        const Output fast = renderAll(row, true, skipped), full = renderAll(row, false, none);
        // Most chunks of the held notes are at rest.
        EXPECT_GT(skipped, 5000u);
        EXPECT_EQ(none, 0u);
        ASSERT_GT(*std::max_element(full.left.begin(), full.left.end()), 0.1f);
        for (std::size_t i = 0; i < full.left.size(); ++i) {
            ASSERT_EQ(fast.left[i], full.left[i]) << "frame " << i;
            ASSERT_EQ(fast.right[i], full.right[i]) << "frame " << i;
        }
    }
}

// A new start at a rate forgets what the voices skipped at rest, vibrato steps owed included.
TEST(SamplerAtRest, InitForgetsTheSkippedPreparations) {
    BRCoreSampler s;
    s.init(kRate);
    load(s, noisyLoop());
    s.buildKeyMap();
    s.playNote(60, 100);
    std::vector<float> l(64), r(64);
    float* bufs[2] = {l.data(), r.data()};
    for (int k = 0; k < 200; ++k) s.render(2, 64, bufs);
    ASSERT_GT(s.preparationsSkipped(), 0u);
    s.init(kRate);
    EXPECT_EQ(s.preparationsSkipped(), 0u);
}
