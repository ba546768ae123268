/*
 * Checks the unit's parameter tree against a separate table, and then the whole path from node to
 * rendered sound. The second test follows a constructor value and two property writes into the
 * kernel, then plays and releases a note through the offline graph rig.
 */
#include "brindle/samplers/synth/BRSynth.hpp"

#include <gtest/gtest.h>

#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"

namespace {
using U = AudioUnitParameterUnit;
// A second copy of the rows, so an accidental edit to the unit's own table makes the test fail.
struct Expected {
    const char* identifier;
    const char* name;
    U unit;
    AudioUnitParameterOptions flags;
    float min, max, initial;
};
// Raw flag bits: 0xC0000000 is readable plus writable (bits 30 and 31), and R adds the can-ramp
// bit, 0x02000000.
constexpr AudioUnitParameterOptions R = 0xC2000000, W = 0xC0000000;
const Expected tree[] = {
    {"masterVolume", "Master Volume", U::Generic, R, 0, 1, 1},
    {"pitchBend", "Pitch Offset (semitones)", U::RelativeSemiTones, R, -1000, 1000, 0},
    {"vibratoDepth", "Vibrato amount (semitones)", U::RelativeSemiTones, R, 0, 24, 0},
    {"filterCutoff", "Filter cutoff (harmonic))", U::Ratio, R, 1, 1000, 4},
    {"filterStrength", "Filter EG strength", U::Ratio, R, 0, 1000, 20},
    {"filterResonance", "Filter resonance (dB))", U::Decibels, R, -20, 20, 0},
    {"attackDuration", "Amplitude Attack duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {"decayDuration", "Amplitude Decay duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {"sustainLevel", "Amplitude Sustain level (fraction)", U::Generic, W, 0, 1, 1},
    {"releaseDuration", "Amplitude Release duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {"filterAttackDuration", "Filter Attack duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {"filterDecayDuration", "Filter Decay duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {"filterSustainLevel", "Filter Sustain level (fraction)", U::Generic, W, 0, 1, 1},
    {"filterReleaseDuration", "Filter Release duration (seconds)", U::Seconds, W, 0, 1000, 0},
};
}  // namespace

TEST(BRSynthAudioUnit, TreeCarriesTheParametersWithTheirInitialValues) {
    BRSynthAudioUnit unit(BRSynth::ComponentDescription());
    const auto params = unit.parameterTree()->allParameters();
    // Must end the test on a mismatch, or the loop could index past the end of tree.
    ASSERT_EQ(params.size(), std::size(tree));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        EXPECT_EQ(p->address(), i);
        EXPECT_EQ(p->identifier(), tree[i].identifier);
        EXPECT_EQ(p->displayName(), tree[i].name);
        EXPECT_EQ(p->unit(), tree[i].unit) << i;
        EXPECT_EQ(p->flags(), tree[i].flags) << i;
        EXPECT_EQ(p->minValue(), tree[i].min) << i;
        EXPECT_EQ(p->maxValue(), tree[i].max) << i;
        EXPECT_FLOAT_EQ(p->value(), tree[i].initial) << i;
    }
    // The ramp duration has an address in the kernel but no place in the tree.
    EXPECT_EQ(unit.parameterTree()->parameterWithAddress(14), nullptr);
}

TEST(BRSynth, PlaysThroughTheGraphAndMirrorsWrites) {
    BRSamplerGraphRig rig;
    auto synth = BRPolyphonicNode::make<BRSynth>(0.5);
    BRDSPBase* k = synth->internalAU()->kernel();
    // The constructor argument must replace the table's initial 1.
    EXPECT_FLOAT_EQ(k->getParameter(0), 0.5f);
    int told = 0;
    // Counts what the tree announces. The cutoff write goes through its handle and is announced;
    // the release write goes straight to the unit and is not, hence 1 after two writes.
    synth->internalAU()->parameterTree()->tokenByAddingParameterObserver([&](AUParameterAddress, AUValue) { ++told; });
    synth->setFilterCutoff(8);
    synth->setReleaseDuration(0.05);
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(k->getParameter(3), 8);
    EXPECT_FLOAT_EQ(k->getParameter(9), 0.05f);

    rig.start(synth);
    synth->play(69, 127, 440.0, 0);
    auto out = rig.render(0.3);
    EXPECT_GT(BRSamplerGraphRig::rms(out), 0.01f);
    synth->stop(69);
    // 0.3 s is 13230 frames. The 0.05 s release takes about 2205 and measuring starts at 8820, or
    // 0.2 s, so the last 0.1 s must be exactly silent.
    EXPECT_EQ(BRSamplerGraphRig::rms(rig.render(0.3), 8820), 0.0f);
}
