/*
 * Checks the unit's parameter tree row by row against a second table, then checks how a sampler
 * node's writes reach the kernel. The first test works on a bare unit and compares both the tree
 * and the kernel with the expected values. The second goes through a node, using a tree observer
 * to tell writes that pass through the tree from those that go straight to the kernel. Kernel
 * addresses appear as plain numbers, as in the table.
 */
#include "brindle/samplers/sampler/BRSamplerAudioUnit.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"

namespace {

// R is W with the CanRamp bit added: 0xC0000000 + 0x02000000.
constexpr AudioUnitParameterOptions R = 0xC2000000, W = 0xC0000000;  // ramps; readable and writable
using U = AudioUnitParameterUnit;

// The rows are written out again rather than shared with the unit, so a change to only one of the
// two tables fails the test. The initial value here is the one that tree and kernel show after
// construction, whoever set it.
struct Expected {
    AUParameterAddress address;
    const char* identifier;
    const char* name;
    U unit;
    AudioUnitParameterOptions flags;
    float min, max, initial;
};

// The tree in child order; oscWidth has no initial value of its own (the kernel's 10 shows).
const Expected tree[] = {
    {0, "masterVolume", "Master Volume", U::Generic, R, 0, 1, 1},
    {1, "pitchBend", "Pitch Offset (semitones)", U::RelativeSemiTones, R, -1000, 1000, 0},
    {2, "vibratoDepth", "Vibrato amount (semitones)", U::RelativeSemiTones, R, 0, 24, 0},
    {3, "vibratoFrequency", "Vibrato Speed (hz)", U::Hertz, R, 0, 200, 5},
    {4, "voiceVibratoDepth", "Per-Voice Vibrato amount (semitones)", U::RelativeSemiTones, R, 0, 24, 0},
    {5, "voiceVibratoFrequency", "Per-Voice Vibrato Speed (hz)", U::Hertz, R, 0, 200, 5},
    {6, "filterCutoff", "Filter cutoff (harmonic))", U::Ratio, R, 1, 1000, 4},
    {7, "filterStrength", "Filter EG strength", U::Ratio, R, 0, 1000, 20},
    {8, "filterResonance", "Filter resonance (dB))", U::Decibels, R, -20, 20, 0},
    {9, "glideRate", "Glide rate (sec/octave))", U::Seconds, R, 0, 10, 0},
    {10, "attackDuration", "Amplitude Attack duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {11, "holdDuration", "Amplitude Hold duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {12, "decayDuration", "Amplitude Decay duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {13, "sustainLevel", "Amplitude Sustain level (fraction)", U::Generic, W, 0, 1, 1},
    {14, "releaseHoldDuration", "Amplitude Release-Hold duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {15, "releaseDuration", "Amplitude Release duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {16, "filterAttackDuration", "Filter Attack duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {17, "filterDecayDuration", "Filter Decay duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {18, "filterSustainLevel", "Filter Sustain level (fraction)", U::Generic, W, 0, 1, 1},
    {19, "filterReleaseDuration", "Filter Release duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {20, "filterEnable", "Filter Enable", U::Boolean, W, 0, 1, 0},
    {21, "restartVoiceLFO", "Restart Voice LFO", U::Boolean, W, 0, 1, 0},
    {22, "pitchAttackDuration", "Pitch Attack duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {23, "pitchDecayDuration", "Pitch Decay duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {24, "pitchSustainLevel", "Pitch Sustain level (fraction)", U::Generic, W, 0, 1, 0},
    {25, "pitchReleaseDuration", "Pitch Release duration (seconds)", U::Seconds, W, 0, 1000, 0},
    {26, "pitchADSRSemitones", "Pitch EG Amount", U::Generic, W, -100, 100, 0},
    {27, "loopThruRelease", "Loop Thru Release", U::Boolean, W, 0, 1, 0},
    {28, "monophonic", "Monophonic Mode", U::Boolean, W, 0, 1, 0},
    {29, "legato", "Legato Mode", U::Boolean, W, 0, 1, 0},
    {30, "isOSC", "OSC Mode", U::Boolean, W, 0, 1, 0},
    {31, "oscWidth", "Osc Width", U::Generic, W, 0, 127, 10},
    {37, "keyTracking", "Key Tracking", U::Generic, W, -2, 2, 1},
    {38, "filterEnvelopeVelocityScaling", "Filter Envelope Velocity Scaling", U::Generic, W, 0, 1, 0},
    {32, "isVintageFilterADSR", "Vintage Filter ADSR", U::Boolean, W, 0, 1, 0},
    {33, "isJunoFilter", "Juno Filter", U::Boolean, W, 0, 1, 0},
    {34, "isGlideOn", "Glide On", U::Boolean, W, 0, 1, 1},
    {36, "keyATuning", "Key A Tuning", U::Generic, W, 100, 1000, 440},
    {35, "userCutoff", "User Cutoff", U::Generic, W, 0, 22050, 22050},
};

}  // namespace

TEST(BRSamplerAudioUnit, TreeCarriesTheParametersInOrderWithTheirInitialValues) {
    BRSamplerAudioUnit unit(BRSampler::ComponentDescription());
    auto t = unit.parameterTree();
    const auto params = t->allParameters();
    // Has to stop the test on a mismatch, because the loop uses the same index for both lists and
    // a longer tree would run past the table.
    ASSERT_EQ(params.size(), std::size(tree));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Expected& e = tree[i];
        const auto& p = params[i];
        // These first checks print the index, since the identifier is itself one of the things
        // being checked.
        EXPECT_EQ(p->address(), e.address) << i;
        EXPECT_EQ(p->identifier(), e.identifier) << i;
        EXPECT_EQ(p->displayName(), e.name) << i;
        EXPECT_EQ(p->unit(), e.unit) << e.identifier;
        EXPECT_EQ(p->flags(), e.flags) << e.identifier;
        EXPECT_EQ(p->minValue(), e.min) << e.identifier;
        EXPECT_EQ(p->maxValue(), e.max) << e.identifier;
        EXPECT_FLOAT_EQ(p->value(), e.initial) << e.identifier;
        // Shows that the initial values got past the tree into the kernel. At address 26 the
        // kernel begins with 1, so reading 0 proves that the unit's value arrived.
        EXPECT_FLOAT_EQ(unit.kernel()->getParameter(e.address), e.initial) << e.identifier;
    }
    // Address 39 is the ramp duration: the kernel knows it, but the tree ends at 38.
    EXPECT_EQ(t->parameterWithAddress(39), nullptr);
    // The identifier is "monophonic"; a key that no parameter carries gives null.
    EXPECT_EQ(AUParameterTreeExt::parameterForKey(*t, "isMonophonic"), nullptr);
    EXPECT_EQ(AUParameterTreeExt::parameterForKey(*t, "oscWidth")->address(), 31u);
    // The unit overrides only the first of these three; the other two answers come from its base
    // class.
    EXPECT_TRUE(unit.canProcessInPlace());
    EXPECT_TRUE(unit.shouldClearOutputBuffer());
    EXPECT_FALSE(unit.shouldAllocateInputBus());
}

// Making the node is enough to send its values: the first checks read the kernel before any setter
// is called.
TEST(BRSampler, NodeSendsItsValuesAtOnceAndMirrorsWritesByGroup) {
    auto node = BRPolyphonicNode::make<BRSampler>();
    auto unit = node->internalAU();
    ASSERT_TRUE(unit);
    BRDSPBase* k = unit->kernel();
    // The instrument's values, not the tree's initial ones.
    EXPECT_FLOAT_EQ(k->getParameter(27), 1.0f);  // loopThruRelease
    // The unit's table sets nothing here and the kernel starts at 10, so this 0 can only come from
    // the node.
    EXPECT_FLOAT_EQ(k->getParameter(31), 0.0f);  // oscWidth
    // The tree's initial value was 22050.
    EXPECT_FLOAT_EQ(k->getParameter(35), 0.0f);  // userCutoff

    int told = 0;
    unit->parameterTree()->tokenByAddingParameterObserver([&](AUParameterAddress, AUValue) { ++told; });
    // Goes through the tree: the observer is told once and the kernel has the value straight
    // afterwards.
    node->setMasterVolume(0.5);
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(k->getParameter(0), 0.5f);
    node->setAttackDuration(0.25);  // past the tree: no observer hears it
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(k->getParameter(10), 0.25f);
    node->setIsLegato(true);
    EXPECT_FLOAT_EQ(k->getParameter(29), 1.0f);

    // An unchanged value is not sent; the ramp duration always is.
    k->setParameter(10, 9, false);
    // The kernel was just changed to 9 without the node knowing. The node still holds 0.25 from
    // before, sees no change and sends nothing, so the 9 stays.
    node->setAttackDuration(0.25);
    EXPECT_FLOAT_EQ(k->getParameter(10), 9.0f);
    // Fixes the sample rate that the last check counts with.
    k->init(2, 44100);
    // Puts a full second in the kernel, so that the arrival of the node's short ramp can be seen.
    k->setParameter(39, 1, false);
    // The node already holds this value, so the next call sets an unchanged one and must still
    // send it.
    EXPECT_DOUBLE_EQ(node->rampDuration(), 0.0002);
    node->setRampDuration(0.0002);
    // 0.0002 s at 44100 Hz is 8.82 samples; the kernel keeps 8, which reads back as about 0.00018
    // s.
    EXPECT_FLOAT_EQ(k->getParameter(39), 8.0f / 44100);  // whole samples
}
