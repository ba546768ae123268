// The kick and snare rendered offline through the engine: the filter each velocity sets, the
// hits' sweep and decay, and notes arriving at the drum's own MIDI input.
#include "brindle/generators/BRSynthDrums.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/midi/testing/MIDIDestinationSender.hpp"

namespace {

using BRSynthDrumsTest = BREffectTest;

constexpr double kRate = 44100;
// Truncates to a whole sample index: 0.5 s is sample 22050.
std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Frequency from the rising zero crossings in [from, to) seconds.
double crossingFrequency(const std::vector<float>& s, double from, double to) {
    int rising = 0;
    // Starting one past `from` keeps `s[i - 1]` inside the window. At 40 Hz a 0.2 s window holds
    // about 8 rising crossings, and 8 / 0.2 = 40; one crossing more or less moves the answer by 5
    // Hz.
    for (std::size_t i = at(from) + 1; i < at(to); ++i) rising += s[i - 1] < 0 && s[i] >= 0;
    return rising / (to - from);
}

TEST_F(BRSynthDrumsTest, EachVelocitySetsTheFilter) {
    auto kick = BRPolyphonicNode::make<BRSynthKick>();
    auto snare = BRPolyphonicNode::make<BRSynthSnare>(0.5, 0.2);
    EXPECT_EQ(kick->avAudioUnit(), kick->filter()->avAudioUnit());
    EXPECT_EQ(kick->name(), "Brindle MIDI Instrument");
    EXPECT_TRUE(kick->generator()->isStarted());
    EXPECT_TRUE(snare->generator()->isStarted());
    EXPECT_DOUBLE_EQ(kick->filter()->cutoffFrequency(), 666);
    EXPECT_DOUBLE_EQ(kick->filter()->resonance(), 0);
    EXPECT_DOUBLE_EQ(snare->filter()->cutoffFrequency(), 1666);
    EXPECT_DOUBLE_EQ(snare->resonance(), 0.2);

    struct Case {
        std::uint8_t velocity;
        double kickCutoff, kickResonance, snareCutoff;
    };
    // Velocity 64 is 64 / 127 = 0.50394 of full scale: 0.50394 × 366 + 300 = 484.44 for the kick
    // and 0.50394 × 1600 + 300 = 1106.30 for the snare.
    for (const Case c : {Case{127, 666, 0, 1900}, Case{64, 484.4409, 0.49606, 1106.299}, Case{0, 300, 1, 300}}) {
        SCOPED_TRACE(int(c.velocity));
        kick->play(36, c.velocity, 9, 0.0);
        snare->play(38, c.velocity, 9, 0.0);
        EXPECT_NEAR(kick->filter()->cutoffFrequency(), c.kickCutoff, 1e-3);
        EXPECT_NEAR(kick->filter()->resonance(), c.kickResonance, 1e-4);
        EXPECT_NEAR(snare->cutoff(), c.snareCutoff, 1e-3);
        EXPECT_NEAR(snare->filter()->cutoffFrequency(), c.snareCutoff, 1e-3);
        // The 0.2 given to the snare is only stored, so its filter still has the 0.5 it was
        // created with.
        EXPECT_DOUBLE_EQ(snare->filter()->resonance(), 0.5);
    }
}

TEST_F(BRSynthDrumsTest, TheKickSweepsDownAndDecays) {
    auto kick = BRPolyphonicNode::make<BRSynthKick>();
    play(kick);
    // The program's segments run once as it starts; after that only a note sounds.
    render(at(0.4));
    EXPECT_LT(peak(render(4 * kCycle)[0]), 0.001f);
    kick->play(60, 127, 0, 0.0);
    const auto out = render(at(0.4))[0];
    // The tolerance of 6 leaves room for one miscounted crossing, worth 5 Hz in this window.
    EXPECT_GT(peak(out), 0.2f);
    // After the 0.03 s sweep the sine sits at 40 Hz.
    EXPECT_NEAR(crossingFrequency(out, 0.05, 0.25), 40, 6);
    // The amplitude segment reaches 0 after 0.3 s, so from 0.31 s on the hit is over without any
    // note-off.
    EXPECT_LT(peak(out, at(0.31)), 0.01f);
    kick->stop(60);
    EXPECT_LT(peak(render(2 * kCycle)[0]), 0.01f);
}

TEST_F(BRSynthDrumsTest, TheSnareBurstLastsItsDuration) {
    auto snare = BRPolyphonicNode::make<BRSynthSnare>(0.5, 0.2);
    play(snare);
    // Outlasts the 0.5 s burst that the program sounds as it starts, so that the measured sound
    // comes from the note alone.
    render(at(0.6));
    snare->play(38, 127, 0, 0.0);
    const auto out = render(at(0.6))[0];
    EXPECT_GT(rms(std::vector<float>(out.begin(), out.begin() + at(0.1))), 0.05);
    // The envelope is still between 0.4 and 0.2 here. With the default length of 0.143 s this
    // stretch would be silent, so it shows that the constructor's duration reaches the program.
    EXPECT_GT(rms(std::vector<float>(out.begin() + at(0.3), out.begin() + at(0.4))), 0.005);
    EXPECT_LT(peak(out, at(0.52)), 0.01f);
}

TEST_F(BRSynthDrumsTest, ANoteOnAtTheMIDIInputPlaysAHitAndANoteOffNothing) {
    auto kick = BRPolyphonicNode::make<BRSynthKick>(std::string("Kick In"));
    EXPECT_EQ(kick->name(), "Kick In");
    play(kick);
    render(at(0.4));
    MIDIDestinationSender sender;
    // A note-on with velocity 0 counts as a note-off in MIDI. Were it played as a hit it would be
    // heard, because the program's envelope ignores velocity.
    sender.send(kick->midiIn(), {{0x80, 36, 0}, {0x90, 36, 0}});
    EXPECT_LT(peak(render(8 * kCycle)[0]), 0.001f);
    sender.send(kick->midiIn(), {{0x90, 36, 64}});
    EXPECT_NEAR(kick->filter()->cutoffFrequency(), 484.4409, 1e-3);
    EXPECT_GT(peak(render(8 * kCycle)[0]), 0.1f);
}

}  // namespace
