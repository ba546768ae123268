// The filter synths rendered offline through the engine: the class registered last is the one
// made, the node defaults reach the unit, writes before set-up are taken whole and at once, writes
// after it ramp through the tree, the morphing member's key tracking waits for set-up, and reset.
#include <gtest/gtest.h>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/generators/BRFMOscillatorFilterSynth.hpp"
#include "brindle/generators/BRMorphingOscillatorBank.hpp"
#include "brindle/generators/BRMorphingOscillatorFilterSynth.hpp"
#include "brindle/generators/BROscillatorBank.hpp"
#include "brindle/generators/BROscillatorFilterSynth.hpp"
#include "brindle/generators/BRPWMOscillatorFilterSynth.hpp"
#include "brindle/generators/BRPhaseDistortionOscillatorFilterSynth.hpp"

namespace {

using K = BRFilterSynthDSPKernel;
using BRFilterSynthTest = BREffectTest;

TEST_F(BRFilterSynthTest, EachNodeGetsTheClassItRegisteredUnderTheSharedSubtype) {
    auto bank = BROscillatorBank::create();
    auto synth = BROscillatorFilterSynth::create();
    // By now the synth has been made under the same description as the first bank, so a second
    // bank checks that create() does not depend on the first bank's registration still being in
    // force.
    auto bank2 = BROscillatorBank::create();
    auto morphSynth = BRMorphingOscillatorFilterSynth::create();
    auto morphBank = BRMorphingOscillatorBank::create();
    EXPECT_TRUE(bank->internalAU());
    EXPECT_TRUE(synth->internalAU());
    EXPECT_TRUE(bank2->internalAU());
    EXPECT_TRUE(morphSynth->internalAU());
    EXPECT_TRUE(morphBank->internalAU());
    const auto desc = BROscillatorFilterSynth::ComponentDescription();
    EXPECT_EQ(desc, BROscillatorBank::ComponentDescription());
    std::string registered;
    AudioComponentCopyName(AudioComponentFindNext(nullptr, &desc), &registered);
    // bank2 was the last node made under this description, so the bank's name is found and not the
    // synth's.
    EXPECT_EQ(registered, "Local BROscillatorBank");
}

TEST_F(BRFilterSynthTest, NodeDefaultsReachTheUnitInOrder) {
    struct Case {
        const char* identifier;
        AUParameterAddress address;
        double value;
    };
    auto synth = BROscillatorFilterSynth::create();
    // Three different values for the carrier multiplier, the modulating multiplier and the
    // modulation index, so that a swapped pair would show in the checks below.
    auto fm = BRFMOscillatorFilterSynth::create(BRTable(), 2, 3, 4);
    auto morph = BRMorphingOscillatorFilterSynth::create();
    EXPECT_EQ(synth->waveform()->count(), 4096);
    EXPECT_EQ(synth->rampDuration(), BRSettings::rampDuration());
    for (const Case& c : {Case{"filterCutoffFrequency", K::filterCutoffFrequencyAddress, 22050},
                          Case{"filterReleaseDuration", K::filterReleaseDurationAddress, 1},
                          Case{"releaseDuration", K::releaseDurationAddress, 0.1},
                          Case{"filterSustainLevel", K::filterSustainLevelAddress, 1},
                          Case{"filterResonance", K::filterResonanceAddress, 0}}) {
        SCOPED_TRACE(c.identifier);
        // The position is looked up by name because a node's own parameters come before the shared
        // ones and shift them.
        EXPECT_EQ(synth->value(synth->indexOf(c.identifier)), c.value);
        // The node keeps the double, but the unit's value is a float, so 0.1 is cast before it is
        // compared.
        EXPECT_FLOAT_EQ(synth->internalAU()->directValue(c.address, c.identifier), static_cast<float>(c.value));
        EXPECT_FLOAT_EQ(morph->internalAU()->directValue(c.address, c.identifier), static_cast<float>(c.value));
    }
    EXPECT_FLOAT_EQ(fm->internalAU()->modulatingMultiplier(), 3);
    EXPECT_FLOAT_EQ(fm->internalAU()->modulationIndex(), 4);
    EXPECT_FLOAT_EQ(morph->internalAU()->pitchAttackDuration(), 0.001f);
    EXPECT_FLOAT_EQ(morph->internalAU()->pitchReleaseDuration(), 0.01f);
    // The FM node binds no pitch envelope (its unit's 19 and 20 are the modulator's).
    EXPECT_FALSE(fm->internalAU()->parameterTree() == nullptr);
    EXPECT_EQ(fm->modulatingMultiplierParameter()->address(), 19u);
}

TEST_F(BRFilterSynthTest, WritesBeforeSetUpAreTakenAtOnceAndAfterItRampThroughTheTree) {
    // Attack and decay of 0 with a sustain level of 1 hold the note at a flat level, so the
    // changes in loudness measured below come from the filter.
    auto synth = BROscillatorFilterSynth::create(BRTable(), 0, 0, 1, 0);
    synth->setAttackDuration(5);
    EXPECT_EQ(synth->attackDuration(), 5);
    EXPECT_FLOAT_EQ(synth->internalAU()->attackDuration(), 5);
    // 150 is above what the unit takes and is held at 99.
    synth->setAttackDuration(150);
    EXPECT_FLOAT_EQ(synth->internalAU()->attackDuration(), 99);
    // Attack and bend return to 0 so that these trial writes do not affect the note measured
    // below.
    synth->setAttackDuration(0);
    synth->setPitchBend(60);
    EXPECT_FLOAT_EQ(synth->internalAU()->pitchBend(), 60);
    synth->setPitchBend(0);

    // A 4 kHz note, open, then the cutoff falls to 1000 Hz over 0.2 s.
    play(synth);
    // The pitch comes from the explicit 4000.0; note number 100 by itself would stand for about
    // 2637 Hz in equal temperament.
    synth->play(100, 127, 4000.0, 0);
    const double open = rms(render(8 * kCycle)[0], 2 * kCycle);
    EXPECT_GT(open, 0.05);
    synth->setRampDuration(0.2);
    synth->setFilterCutoffFrequency(1000);
    // Measured right after the write: a cutoff that jumped to 1000 Hz at once would already fall
    // below 70 percent of the open level here.
    const double first = rms(render(kCycle)[0]);
    // Lets the ramp run out before the closed level is taken.
    render(20 * kCycle);
    const double closed = rms(render(4 * kCycle)[0]);
    EXPECT_GT(first, 0.7 * open);
    // The note lies two octaves above the new cutoff, 4000 against 1000 Hz, so the low-pass filter
    // must leave less than a tenth of its level.
    EXPECT_LT(closed, 0.1 * open);
    EXPECT_FLOAT_EQ(synth->filterCutoffFrequencyParameter()->value(), 1000);
    // The direct value is the construction one: the write went through the tree.
    EXPECT_FLOAT_EQ(synth->internalAU()->filterCutoffFrequency(), 22050);

    // The note has not been stopped, so the silence after this call is the work of reset() and not
    // of a release.
    synth->reset();
    EXPECT_EQ(peak(render(kCycle)[0]), 0.0f);
}

TEST_F(BRFilterSynthTest, MorphKeyTrackingNeverTakesTheDirectPath) {
    // The last argument, 0.3, is the key tracking.
    auto morph = BRMorphingOscillatorFilterSynth::create(BRDefaultFourTables(), 0, 0.1, 0.1, 1, 0.1, 0, 0, 0,
                                                         22050, 0, 0.1, 0.1, 1, 1, 0, 0.3);
    EXPECT_FLOAT_EQ(morph->internalAU()->filterKeyTracking(), 0.3f);
    morph->setFilterKeyTracking(0.5);
    EXPECT_EQ(morph->filterKeyTracking(), 0.5);
    // The node already holds 0.5 while the unit stays at its construction value, unlike an attack
    // duration, which reaches the unit at once when written before set-up.
    EXPECT_FLOAT_EQ(morph->internalAU()->filterKeyTracking(), 0.3f);
}

TEST_F(BRFilterSynthTest, ThePWMSynthSendsItsPitchEnvelopeOnlyWhenWritten) {
    // The first argument is the pulse width and the last two are the key tracking and the filter
    // velocity, as the three checks below read them back.
    auto pwm = BRPWMOscillatorFilterSynth::create(0.3, 0.1, 0.1, 1, 0.1, 0, 0, 0, 22050, 0, 0.1, 0.1, 1, 1, 0, 0.2, 0.7);
    auto* unit = pwm->internalAU().get();
    EXPECT_FLOAT_EQ(unit->filterVelocity(), 0.7f);
    EXPECT_FLOAT_EQ(unit->filterKeyTracking(), 0.2f);
    EXPECT_FLOAT_EQ(unit->pulseWidth(), 0.3f);
    // The node holds 0.1 s, the unit keeps its own 0.002 s until a write.
    EXPECT_EQ(pwm->pitchAttackDuration(), 0.1);
    EXPECT_FLOAT_EQ(unit->pitchAttackDuration(), 0.002f);
    // Written before play() sets the unit up, so the new value can be read directly from the unit.
    pwm->setPitchAttackDuration(0.3);
    EXPECT_FLOAT_EQ(unit->pitchAttackDuration(), 0.3f);
    ASSERT_TRUE(pwm->pitchADSRSemitonesParameter());

    // The phase-distortion unit plays down to -1 below its published 0...1.
    auto pd = BRPhaseDistortionOscillatorFilterSynth::create(BRTable(), -0.5);
    // A clamp to the published range would have turned -0.5 into 0.
    EXPECT_FLOAT_EQ(pd->internalAU()->phaseDistortion(), -0.5f);
    EXPECT_EQ(pd->waveform()->count(), 4096);
    play(pwm);
    pwm->play(57, 100, 220.0, 0);
    EXPECT_GT(rms(render(8 * kCycle)[0], 4 * kCycle), 0.01);
}

}  // namespace
