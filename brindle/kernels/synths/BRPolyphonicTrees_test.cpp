// The ten polyphonic units' parameter trees against a transcription of their tables, and the
// ranges each path (direct setter, tree, ramp) holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "brindle/kernels/synths/BRBankAudioUnit.hpp"
#include "brindle/kernels/synths/BRFilterSynthAudioUnit.hpp"
#include "brindle/kernels/synths/testing/BRPolyTestRig.hpp"

namespace {
using U = AudioUnitParameterUnit;
// Flags expected on the four envelope rows, addresses 0 to 3 in both tables. The other rows expect
// 0, so a flag spreading to a neighbouring parameter fails the comparison.
constexpr std::uint32_t RWL = 0xC0400000;

// One expected parameter, compared field by field with the tree's child at the same index.
// `initial` is checked twice, as a number and as formatted text.
struct Row {
    const char* identifier;
    const char* name;
    AUParameterAddress address;
    float min, max;
    U unit;
    std::uint32_t flags;
    float initial;
};

// Row order counts, because the comparison goes by index and not by address. Addresses 0 to 7 are
// taken here, so a bank's own parameters start at 8. These are the published ranges; the clamp
// cases further down show that a path may hold a different one, as pitch bend does.
const std::vector<Row> kBank = {
    {"attackDuration", "Attack", 0, 0, 1, U::Seconds, RWL, 0.1f},
    {"decayDuration", "Decay", 1, 0, 1, U::Seconds, RWL, 0.1f},
    {"sustainLevel", "Sustain Level", 2, 0, 1, U::Generic, RWL, 1},
    {"releaseDuration", "Release", 3, 0, 1, U::Seconds, RWL, 0.1f},
    {"pitchBend", "Pitch Bend", 4, -48, 48, U::RelativeSemiTones, 0, 0},
    {"vibratoDepth", "Vibrato Depth", 5, 0, 24, U::RelativeSemiTones, 0, 0},
    {"vibratoRate", "Vibrato Rate", 6, 0, 600, U::Hertz, 0, 0},
    {"detuningOffset", "Detuning Offset", 7, -100, 100, U::Cents, 0, 0},
};

// Address 18 is left out on purpose: the variants put their own first parameter there, and the
// plain oscillator synth has none. Addresses 19 to 25 follow directly after 17 in the order.
const std::vector<Row> kFilterSynth = {
    {"attackDuration", "Attack", 0, 0, 1, U::Seconds, RWL, 0.1f},
    {"decayDuration", "Decay", 1, 0, 1, U::Seconds, RWL, 0.1f},
    {"sustainLevel", "Sustain Level", 2, 0, 1, U::Generic, RWL, 1},
    {"releaseDuration", "Release", 3, 0, 1, U::Seconds, RWL, 0.1f},
    {"pitchBend", "Pitch Bend", 4, -48, 48, U::RelativeSemiTones, 0, 0},
    {"vibratoDepth", "Vibrato Depth", 5, 0, 24, U::RelativeSemiTones, 0, 0},
    {"vibratoRate", "Vibrato Rate", 6, 0, 600, U::Hertz, 0, 0},
    {"filterCutoffFrequency", "Filter Cutoff Frequency", 7, 0, 22050, U::Generic, 0, 0.1f},
    {"filterResonance", "Filter Resonance", 8, 0, 0.99f, U::Generic, 0, 0},
    {"filterAttackDuration", "Filter Attack Duration", 9, 0, 1, U::Generic, 0, 0.1f},
    {"filterDecayDuration", "Filter Decay Duration", 10, 0, 1, U::Generic, 0, 0.1f},
    {"filterSustainLevel", "Filter Sustain Level", 11, 0, 1, U::Generic, 0, 1},
    {"filterReleaseDuration", "Filter Release Duration", 12, 0, 1, U::Generic, 0, 0.1f},
    {"filterEnvelopeStrength", "Filter Envelope Strength", 13, 0, 1, U::Generic, 0, 0},
    {"filterKeyTracking", "Filter Key Tracking", 14, 0, 1, U::Generic, 0, 0},
    {"filterVelocity", "Filter Velocity", 15, 0, 1, U::Generic, 0, 0},
    {"filterLFODepth", "Filter LFO Depth", 16, 0, 1, U::Generic, 0, 0},
    {"filterLFORate", "Filter LFO Rate", 17, 0, 600, U::Generic, 0, 0},
    {"pitchADSRSemitones", "Pitch ADSR Semitones", 19, -100, 100, U::Generic, 0, 0},
    {"pitchAttackDuration", "Pitch Attack Duration", 20, 0, 1, U::Generic, 0, 0.002f},
    {"pitchDecayDuration", "Pitch Decay Duration", 21, 0, 1, U::Generic, 0, 0.002f},
    {"pitchSustainLevel", "Pitch Sustain Level", 22, 0, 1, U::Generic, 0, 0},
    {"pitchReleaseDuration", "Pitch Release Duration", 23, 0, 1, U::Generic, 0, 0.002f},
    {"isMonophonic", "Is Monophonic", 24, 0, 1, U::Generic, 0, 0},
    {"isLegato", "Is Legato", 25, 0, 1, U::Generic, 0, 0},
};

// Builds a variant's expected table from a copy of the shared one. Dropping must come before
// appending: the FM synth drops shared addresses 19 and 20 and then adds its own rows at the same
// addresses, which a later drop would remove too. For it, 25 rows less 2 plus 3 gives 26. The own
// rows stay at the end and are not sorted by address, so 18 comes after 25.
std::vector<Row> with(std::vector<Row> rows, const std::vector<Row>& own, std::vector<AUParameterAddress> drop = {}) {
    std::erase_if(rows, [&](const Row& r) { return std::find(drop.begin(), drop.end(), r.address) != drop.end(); });
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// Checks a newly made unit's tree before anything has been set or allocated, so the values read
// are the initial ones. Allocation comes last and must leave the unit set up, whatever its state
// was before.
template <class Unit>
void expectTree(const std::vector<Row>& expected, bool setUpBeforeAllocation) {
    SCOPED_TRACE(typeid(Unit).name());
    auto unit = std::make_shared<Unit>(BRComponentDescription::instrument("poly"));
    EXPECT_EQ(unit->isSetUp(), setUpBeforeAllocation);
    const auto& children = unit->parameterTree()->children();
    // A fatal check, since the loop indexes `children` by the expected count. On a mismatch the
    // function returns here and the allocation checks do not run.
    ASSERT_EQ(children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Row& r = expected[i];
        SCOPED_TRACE(r.identifier);
        // The children are tree nodes, so a group in this place would give null; the fatal check
        // below stops before it is used.
        auto p = std::dynamic_pointer_cast<AUParameter>(children[i]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->identifier(), r.identifier);
        EXPECT_EQ(p->displayName(), r.name);
        EXPECT_EQ(p->address(), r.address);
        EXPECT_FLOAT_EQ(p->minValue(), r.min);
        EXPECT_FLOAT_EQ(p->maxValue(), r.max);
        EXPECT_EQ(p->unit(), r.unit);
        EXPECT_EQ(p->flags(), r.flags);
        EXPECT_FLOAT_EQ(p->value(), r.initial);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", double(r.initial));
        // With no value passed in, the text is expected to show the parameter's current value,
        // still the initial one, to three decimals: 0.002f reads "0.002" and 1 reads "1.000".
        EXPECT_EQ(p->stringFromValue(nullptr), text);
    }
    EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    EXPECT_TRUE(unit->isSetUp());
}
}  // namespace

// The flag says whether the unit counts as set up before allocation. Among the banks it is true
// for the morphing one alone.
TEST(BRPolyphonicTrees, BanksPublishTheSharedEightThenTheirOwn) {
    expectTree<BROscillatorBankAudioUnit>(kBank, false);
    expectTree<BRPWMOscillatorBankAudioUnit>(with(kBank, {{"pulseWidth", "Pulse Width", 8, 0, 1, U::Generic, 0, 0.5f}}),
                                             false);
    expectTree<BRFMOscillatorBankAudioUnit>(
        with(kBank, {{"carrierMultiplier", "Carrier Multiplier", 8, 0, 1000, U::Generic, 0, 1},
                     {"modulatingMultiplier", "Modulating Multiplier", 9, 0, 1000, U::Generic, 0, 1},
                     {"modulationIndex", "Modulation Index", 10, 0, 1000, U::Generic, 0, 1}}),
        false);
    expectTree<BRMorphingOscillatorBankAudioUnit>(with(kBank, {{"index", "Index", 8, 0, 1, U::Generic, 0, 0}}), true);
    expectTree<BRPhaseDistortionOscillatorBankAudioUnit>(
        with(kBank, {{"phaseDistortion", "Phase Distortion", 8, 0, 1, U::Generic, 0, 0}}), false);
}

// The own parameters start at 18, the gap in the shared table, yet are published after address 25.
// As with the banks, only the morphing unit is set up before allocation.
TEST(BRPolyphonicTrees, FilterSynthsPublishTheSharedTwentyFiveThenTheirOwn) {
    expectTree<BROscillatorFilterSynthAudioUnit>(kFilterSynth, false);
    expectTree<BRPWMOscillatorFilterSynthAudioUnit>(
        with(kFilterSynth, {{"pulseWidth", "Pulse Width", 18, 0, 1, U::Generic, 0, 0.5f}}), false);
    // Addresses 19 and 20 are the FM parameters alone.
    expectTree<BRFMOscillatorFilterSynthAudioUnit>(
        with(kFilterSynth,
             {{"carrierMultiplier", "Carrier Multiplier", 18, 0, 1000, U::Generic, 0, 1},
              {"modulatingMultiplier", "Modulating Multiplier", 19, 0, 1000, U::Generic, 0, 1},
              {"modulationIndex", "Modulation Index", 20, 0, 1000, U::Generic, 0, 1}},
             {19, 20}),
        false);
    expectTree<BRPhaseDistortionOscillatorFilterSynthAudioUnit>(
        with(kFilterSynth, {{"phaseDistortion", "Phase Distortion", 18, 0, 1, U::Generic, 0, 0}}), false);
    expectTree<BRMorphingOscillatorFilterSynthAudioUnit>(
        with(kFilterSynth, {{"index", "Index", 18, 0, 1, U::Generic, 0, 0}}), true);
}

namespace {
// The ways a value reaches the kernel. The trace message prints the number: 0 direct, 1 tree, 2
// ramp.
enum class Path { direct, tree, ramp };
// `value` is what is sent and `sounding` what the kernel must hold after rendering; the two are
// equal when the value lies inside the path's range.
struct ClampCase {
    AUParameterAddress address;
    Path path;
    float value, sounding;
};

// Each case on a fresh unit: the value the kernel renders with once the path has delivered it.
template <class Unit>
void expectClamps(std::initializer_list<ClampCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(typeid(Unit).name()) + " address " + std::to_string(c.address) + " value " +
                     std::to_string(c.value) + " path " + std::to_string(int(c.path)));
        polytest::Rig<Unit> rig;
        switch (c.path) {
            case Path::direct:
                rig.unit->setDirectValue(c.address, c.value);
                // The direct path must already read back limited before any render, and the kernel
                // is checked again below.
                EXPECT_FLOAT_EQ(rig.unit->directValue(c.address), c.sounding);
                break;
            case Path::tree:
                rig.unit->auParameter(c.address)->setValue(c.value);
                break;
            case Path::ramp:
                // A ramp of 64 frames starting at once. The 1024 frames rendered below, two cycles
                // of 512, outlast it, so the kernel is read at the ramp's end and not on the way.
                rig.unit->scheduleParameterBlock()(AUEventSampleTimeImmediate, 64, c.address, c.value);
                break;
        }
        rig.render(1024);
        EXPECT_FLOAT_EQ(rig.unit->kernel().value(c.address), c.sounding);
    }
}
}  // namespace

// Cases beyond a range pin its limit, and cases inside show that nothing is cut too early. The
// held range can be wider than the published one: attack is published as 0 to 1, but 120 sent
// through the tree is held at 99.
TEST(BRPolyphonicTrees, EachPathHoldsItsRange) {
    using K = BRBankDSPKernel;
    using F = BRFilterSynthDSPKernel;
    // The bank's pitch bend: ±48 direct, ±24 through the tree and ramps.
    expectClamps<BROscillatorBankAudioUnit>({
        {K::pitchBendAddress, Path::direct, 40, 40},
        {K::pitchBendAddress, Path::direct, -60, -48},
        {K::pitchBendAddress, Path::tree, 40, 24},
        {K::pitchBendAddress, Path::ramp, -40, -24},
        {K::attackDurationAddress, Path::tree, 120, 99},
        {K::vibratoRateAddress, Path::direct, 700, 600},
        {K::detuningOffsetAddress, Path::ramp, -150, -100},
    });
    expectClamps<BRPWMOscillatorBankAudioUnit>({{8, Path::direct, 1.5f, 1}, {8, Path::ramp, -1, 0}});
    // Modulation index and modulating multiplier hold the published 0 to 1000 at both ends.
    expectClamps<BRFMOscillatorBankAudioUnit>({{10, Path::direct, 2000, 1000}, {9, Path::tree, -1, 0}});
    // The morph index's tree range ends at 1, but every path takes 0…3.
    expectClamps<BRMorphingOscillatorBankAudioUnit>(
        {{8, Path::direct, 5, 3}, {8, Path::tree, 2.5f, 2.5f}, {8, Path::ramp, 4, 3}});
    // Published as 0 to 1, but held from -1: -0.5 passes through the tree unchanged, while -2
    // stops at -1.
    expectClamps<BRPhaseDistortionOscillatorBankAudioUnit>({{8, Path::direct, -2, -1}, {8, Path::tree, -0.5f, -0.5f}});

    // Here pitch bend holds ±127 on the direct path and through the tree alike, so 100 passes
    // although the published range ends at 48. Filter velocity likewise goes up to 2 against a
    // published 1.
    expectClamps<BROscillatorFilterSynthAudioUnit>({
        {F::pitchBendAddress, Path::direct, 200, 127},
        {F::pitchBendAddress, Path::tree, -200, -127},
        {F::pitchBendAddress, Path::tree, 100, 100},
        {F::filterVelocityAddress, Path::direct, 3, 2},
        {F::filterVelocityAddress, Path::tree, 1.5f, 1.5f},
        {F::filterCutoffFrequencyAddress, Path::ramp, 30000, 22050},
        {F::filterResonanceAddress, Path::direct, 1, 0.99f},
        {F::isLegatoAddress, Path::tree, 2, 1},
    });
    expectClamps<BRMorphingOscillatorFilterSynthAudioUnit>({{18, Path::direct, 5, 3}, {18, Path::tree, 2, 2}});
    expectClamps<BRPhaseDistortionOscillatorFilterSynthAudioUnit>({{18, Path::direct, -3, -1}, {18, Path::ramp, 2, 1}});
    // Address 20 tells the FM synth from its siblings: there it is the pitch attack, published as
    // 0 to 1, whereas here 1200 must stop at the modulation index's 1000.
    expectClamps<BRFMOscillatorFilterSynthAudioUnit>({{19, Path::tree, 5, 5}, {20, Path::direct, 1200, 1000}});
}

TEST(BRPolyphonicTrees, NamedSettersActOnTheirOwnParameterOnly) {
    polytest::Rig<BRFMOscillatorFilterSynthAudioUnit> fm;
    // In the other filter synths address 19 belongs to the pitch envelope's semitones. If the next
    // setter wrote by address alone, the kernel would hold 12 afterwards instead of 3.
    fm.unit->setModulatingMultiplier(3);
    fm.unit->setPitchADSRSemitones(12);  // no pitch envelope here: the FM value stays
    fm.render(512);
    EXPECT_FLOAT_EQ(fm.unit->kernel().value(19), 3);
    EXPECT_FLOAT_EQ(fm.unit->modulatingMultiplier(), 3);

    polytest::Rig<BROscillatorBankAudioUnit> bank;
    // 40 lies between the two bank limits: the direct path keeps it, and the tree would cut it to
    // 24. Reading 40 shows that the named setter follows the direct range.
    bank.unit->setPitchBend(40);
    bank.render(512);
    EXPECT_FLOAT_EQ(bank.unit->pitchBend(), 40);
    EXPECT_FLOAT_EQ(bank.unit->kernel().value(BRBankDSPKernel::pitchBendAddress), 40);
    // The tree must report the same 40, though setting 40 through it would give 24.
    EXPECT_FLOAT_EQ(bank.unit->auParameter(BRBankDSPKernel::pitchBendAddress)->value(), 40);
}
