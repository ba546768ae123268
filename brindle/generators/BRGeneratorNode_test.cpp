// The single-voice generator nodes rendered offline through the engine: their published units
// against a transcription of their own, the property and ramp rules, the oscillators' pitch and
// gating, the morph index mapping and tables, the FM presets, and the noise generators.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/generators/BRFMOscillator.hpp"
#include "brindle/generators/testing/BRGeneratorMeasures.hpp"
#include "brindle/generators/BRMorphingOscillator.hpp"
#include "brindle/generators/BRNoise.hpp"
#include "brindle/generators/BROscillator.hpp"
#include "brindle/generators/BRPWMOscillator.hpp"
#include "brindle/generators/BRPhaseDistortionOscillator.hpp"
#include "brindle/generators/BRPhysicalModels.hpp"
#include "brindle/generators/BRSTKModels.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {

// No generator is built around an existing platform unit or node.
static_assert(!std::is_constructible_v<BROscillator, std::shared_ptr<AVAudioUnit>, bool>);
static_assert(!std::is_constructible_v<BROscillator, std::shared_ptr<AVAudioNode>, bool>);
static_assert(!std::is_constructible_v<BRWhiteNoise, std::shared_ptr<AVAudioUnit>, bool>);
static_assert(!std::is_constructible_v<BRMorphingOscillator, std::shared_ptr<AVAudioNode>, bool>);
// Nor are the physical models made without their values.
static_assert(!std::is_default_constructible_v<BRMetalBar>);
static_assert(!std::is_default_constructible_v<BRVocalTract>);

using U = AudioUnitParameterUnit;
// One parameter a unit should publish. Its position in Member::rows is also the address the
// parameter must have, so the order of rows is part of the check. The value is a float, which is
// why the node's double is narrowed before it is compared.
struct Row {
    const char* identifier;
    const char* displayName;
    float min, max;
    U unit;
    float value;
};
// One generator and everything expected of it. The name does double duty: it labels the trace and,
// appended to "Local BR", gives the registered component name.
struct Member {
    std::string name;
    const char* subtype;
    // The kernel address that takes the ramp duration. It sits just past the last parameter: the
    // oscillator publishes addresses 0 to 3 and takes its ramp at 4. It is empty for the shaker,
    // whose ramp checks are skipped.
    std::optional<AUParameterAddress> rampAddress;
    std::vector<Row> rows;
    // Kept as a function so that the node is built inside the test that calls it, not when the
    // table is filled.
    std::function<std::shared_ptr<BRKernelNode>()> make;
};

// These rows are shared by members that publish an identical parameter, so a changed range or
// display name is edited once here and applies to each of them.
const Row kOffset{"detuningOffset", "Frequency offset (Hz)", -1000, 1000, U::Hertz, 0};
const Row kMultiplier{"detuningMultiplier", "Frequency detuning multiplier", 0.9f, 1.11f, U::Generic, 1};
const Row kNoiseAmplitude{"amplitude", "Amplitude", 0, 1, U::Generic, 1};

// The two rows shared by the bells, the Rhodes, the clarinet and the flute. Only the starting
// values differ, and they must equal the values passed to create in the same entry.
std::vector<Row> tonal(float frequency, float amplitude) {
    return {{"frequency", "Frequency (Hz)", 0, 20000, U::Hertz, frequency},
            {"amplitude", "Amplitude", 0, 10, U::Generic, amplitude}};
}

// Built on the first call and shared by reference afterwards. A new generator needs an entry here,
// because the test below compares the number of entries with the list of generator infos.
const std::vector<Member>& members() {
    static const std::vector<Member> all = {
        {"Oscillator", "oscl", 4,
         {{"frequency", "Frequency (Hz)", 0, 20000, U::Hertz, 440},
          {"amplitude", "Amplitude", 0, 10, U::Generic, 1},
          kOffset,
          kMultiplier},
         [] { return BROscillator::create(); }},
        {"MorphingOscillator", "morf", 5,
         {{"frequency", "Frequency (in Hz)", 0, 22050, U::Hertz, 440},
          {"amplitude", "Amplitude (typically a value between 0 and 1).", 0, 1, U::Hertz, 0.5f},
          {"index", "Index of the wavetable to use (fractional are okay).", 0, 3, U::Hertz, 0},
          kOffset,
          kMultiplier},
         [] { return BRMorphingOscillator::create(); }},
        {"FMOscillator", "fosc", 5,
         {{"baseFrequency", "Base Frequency (Hz)", 0, 20000, U::Hertz, 440},
          {"carrierMultiplier", "Carrier Multiplier", 0, 1000, U::Generic, 1},
          {"modulatingMultiplier", "Modulating Multiplier", 0, 1000, U::Generic, 1},
          {"modulationIndex", "Modulation Index", 0, 1000, U::Generic, 1},
          {"amplitude", "Amplitude", 0, 10, U::Generic, 1}},
         [] { return BRFMOscillator::create(); }},
        {"PWMOscillator", "pwmo", 5,
         {{"frequency", "Frequency (Hz)", 0, 20000, U::Hertz, 440},
          {"amplitude", "Amplitude", 0, 10, U::Hertz, 1},
          {"pulseWidth", "Pulse Width", 0, 1, U::Generic, 0.5f},
          kOffset,
          kMultiplier},
         [] { return BRPWMOscillator::create(); }},
        {"PhaseDistortionOscillator", "phdo", 5,
         {{"frequency", "Frequency (Hz)", 0, 20000, U::Hertz, 440},
          {"amplitude", "Amplitude", 0, 10, U::Generic, 1},
          {"phaseDistortion", "Amount of distortion, within the range [-1, 1]. 0 is no distortion.", -1, 1,
           U::Generic, 0},
          kOffset,
          kMultiplier},
         [] { return BRPhaseDistortionOscillator::create(); }},
        {"WhiteNoise", "wnoz", 1, {kNoiseAmplitude}, [] { return BRWhiteNoise::create(1); }},
        {"PinkNoise", "pink", 1, {kNoiseAmplitude}, [] { return BRPinkNoise::create(1); }},
        {"BrownianNoise", "bron", 1, {kNoiseAmplitude}, [] { return BRBrownianNoise::create(1); }},
        // Made at their units' own values, so node and tree agree.
        {"TubularBells", "tbel", 2, tonal(110, 0.5), [] { return BRTubularBells::create(110, 0.5); }},
        {"RhodesPiano", "rhod", 2, tonal(440, 0.5), [] { return BRRhodesPiano::create(440, 0.5); }},
        {"Clarinet", "flut", 2, tonal(440, 1), [] { return BRClarinet::create(440, 1); }},
        {"Flute", "flut", 2, tonal(440, 1), [] { return BRFlute::create(440, 1); }},
        {"Shaker", "shak", std::nullopt,
         {{"Type", "type", 0, 22, U::Generic, 0}, {"amplitude", "Amplitude", 0, 10, U::Generic, 0.5f}},
         [] { return BRShaker::create(); }},
        {"PluckedString", "pluk", 2,
         {{"frequency",
           "Variable frequency. Values less than the initial frequency  will be doubled until it is greater than that.",
           0, 22000, U::Hertz, 110},
          {"amplitude", "Amplitude", 0, 1, U::Generic, 0.5f}},
         [] { return BRPluckedString::create(110, 0.5); }},
        {"MetalBar", "mbar", 7,
         {{"leftBoundaryCondition", "Boundary condition at left end of bar. 1 = clamped, 2 = pivoting, 3 = free", 1, 3,
           U::Hertz, 1},
          {"rightBoundaryCondition", "Boundary condition at right end of bar. 1 = clamped, 2 = pivoting, 3 = free", 1,
           3, U::Hertz, 1},
          {"decayDuration", "30db decay time (in seconds).", 0, 10, U::Hertz, 3},
          {"scanSpeed", "Speed of scanning the output location.", 0, 100, U::Hertz, 0.25f},
          {"position", "Position along bar that strike occurs.", 0, 1, U::Generic, 0.2f},
          {"strikeVelocity", "Normalized strike velocity", 0, 1000, U::Generic, 500},
          {"strikeWidth", "Spatial width of strike.", 0, 1, U::Generic, 0.05f}},
         [] { return BRMetalBar::create(1, 1, 3, 0.25, 0.2, 500, 0.05, 3, 0.001); }},
        {"Drip", "drip", 7,
         {{"intensity", "The intensity of the dripping sounds.", 0, 100, U::Generic, 10},
          {"dampingFactor", "The damping factor. Maximum value is 2.0.", 0, 2, U::Generic, 0.2f},
          {"energyReturn", "The amount of energy to add back into the system.", 0, 100, U::Generic, 0},
          {"mainResonantFrequency", "Main resonant frequency.", 0, 22000, U::Hertz, 450},
          {"firstResonantFrequency", "The first resonant frequency.", 0, 22000, U::Hertz, 600},
          {"secondResonantFrequency", "The second resonant frequency.", 0, 22000, U::Hertz, 750},
          {"amplitude", "Amplitude.", 0, 1, U::Generic, 0.3f}},
         [] { return BRDrip::create(10, 0.2, 0, 450, 600, 750, 0.3); }},
        {"VocalTract", "vocw", 5,
         {{"frequency", "Glottal frequency.", 0, 22050, U::Hertz, 160},
          {"tonguePosition", "Tongue position (0-1)", 0, 1, U::Generic, 0.5f},
          {"tongueDiameter", "Tongue diameter (0-1)", 0, 1, U::Generic, 1},
          {"tenseness", "Vocal tenseness. 0 = all breath. 1=fully saturated.", 0, 1, U::Generic, 0.6f},
          {"nasality", "Sets the velum size. Larger values of this creates more nasally sounds.", 0, 1, U::Generic, 0}},
         [] { return BRVocalTract::create(160, 0.5, 1, 0.6, 0); }},
    };
    return all;
}

class BRGeneratorNodeTest : public BREffectTest {
protected:
    // Counts zero crossings at a fixed 44100 Hz, so it suits only signals rendered at that rate.
    // Pass a start index to leave out the stretch where a ramp is still moving the pitch.
    static double frequencyOf(const std::vector<float>& s, std::size_t from = 0) {
        return spm::zeroCrossingFrequency(s, 44100, from);
    }
    // Reads the kernel itself, past the node and the parameter tree. Several tests plant a
    // different value in the kernel and repeat a write: if the planted value survives, nothing was
    // sent; if it is gone, the write went through.
    static float kernelValue(const std::shared_ptr<BRKernelNode>& node, AUParameterAddress address) {
        return node->unit()->kernel()->getParameter(address);
    }
};

TEST_F(BRGeneratorNodeTest, EveryMemberPublishesItsUnitAndSendsEveryRampDuration) {
    // An assertion on the counts, so that a generator listed in the infos without an entry in the
    // table stops the test instead of going unchecked.
    ASSERT_EQ(members().size(), BRKernelNodeInfo::generators().size());
    for (const auto& m : members()) {
        SCOPED_TRACE(m.name);
        auto node = m.make();
        ASSERT_TRUE(node->unit());
        EXPECT_EQ(node->avAudioUnit(), node->avAudioNode());
        EXPECT_EQ(node->avAudioUnit()->engine(), engine());
        EXPECT_TRUE(std::dynamic_pointer_cast<BRGeneratorAudioUnitBase>(node->unit()));
        EXPECT_TRUE(node->unit()->canProcessInPlace());

        // The shaker is the one member registered under the type "aumu"; the others are "augn".
        // The lookup below needs the exact type, or it would not find the component.
        const char* type = m.name == "Shaker" ? "aumu" : "augn";
        const AudioComponentDescription desc{fourCC(type), fourCC(m.subtype), fourCC("Brnd"), 2, 0};
        EXPECT_EQ(node->info().componentDescription(), desc);
        // Looks the component up by description alone, independently of the node, so the name and
        // version that follow come from what was registered and not from the node's own info.
        AudioComponent component = AudioComponentFindNext(nullptr, &desc);
        std::string registered;
        std::uint32_t version = 0;
        AudioComponentCopyName(component, &registered);
        AudioComponentGetVersion(component, &version);
        EXPECT_EQ(registered, "Local BR" + m.name);
        EXPECT_EQ(version, 0xFFFFFFFFu);

        auto all = node->unit()->parameterTree()->allParameters();
        // Must stop the test on a mismatch, since the loop below indexes the tree's parameters by
        // the row count.
        ASSERT_EQ(all.size(), m.rows.size());
        for (std::size_t i = 0; i < m.rows.size(); ++i) {
            const Row& r = m.rows[i];
            SCOPED_TRACE(r.identifier);
            EXPECT_EQ(all[i]->identifier(), r.identifier);
            EXPECT_EQ(all[i]->displayName(), r.displayName);
            // The address equals the position in the tree, and the next checks use the same number
            // as the node's parameter index. Moving a parameter in a unit therefore changes all
            // three together.
            EXPECT_EQ(all[i]->address(), i);
            EXPECT_EQ(all[i]->minValue(), r.min);
            EXPECT_EQ(all[i]->maxValue(), r.max);
            EXPECT_EQ(all[i]->unit(), r.unit);
            EXPECT_EQ(all[i]->flags(), 0xC2000000u);
            EXPECT_EQ(node->parameter(i), all[i]);
            EXPECT_FLOAT_EQ(static_cast<float>(node->value(i)), r.value);
        }

        // Made from the setting and not sent; then sent on every write, the same value too.
        EXPECT_EQ(node->rampDuration(), BRSettings::rampDuration());
        if (m.rampAddress) {
            const AUParameterAddress ramp = *m.rampAddress;
            // A fresh kernel must not yet hold the setting's ramp duration, which shows that
            // making the node sent nothing. The first write of 0.1 then has to arrive.
            EXPECT_NE(kernelValue(node, ramp), static_cast<float>(BRSettings::rampDuration()));
            node->setRampDuration(0.1);
            EXPECT_FLOAT_EQ(kernelValue(node, ramp), 0.1f);
            // Plants 0.3 behind the node's back while the node still holds 0.1. Writing 0.1 again
            // must replace it, so the ramp duration has no equality check, unlike the parameter
            // values in the next test.
            node->unit()->kernel()->setParameter(ramp, 0.3f, true);
            node->setRampDuration(0.1);
            EXPECT_FLOAT_EQ(kernelValue(node, ramp), 0.1f);
        }
        // Takes the node off the engine before the next member is made, so that members do not
        // pile up within the one test.
        node->detach();
    }
}

TEST_F(BRGeneratorNodeTest, AnEqualWriteSendsNothingAndAChangedOneGoesThroughTheTree) {
    // After the table, the arguments follow the order of the addresses: frequency 0, amplitude 1,
    // offset 2, multiplier 3. Each differs from the unit's own start (440, 1, 0, 1), so a value
    // that was not passed on would show.
    auto osc = BROscillator::create(BRTable(), 300, 0.5, 5, 1.05);
    // Construction values jump the kernel past the unit's own starting values.
    EXPECT_FLOAT_EQ(kernelValue(osc, 0), 300);
    EXPECT_FLOAT_EQ(kernelValue(osc, 1), 0.5f);
    EXPECT_FLOAT_EQ(kernelValue(osc, 2), 5);
    EXPECT_FLOAT_EQ(kernelValue(osc, 3), 1.05f);

    // The node still holds 0.5 while the kernel is set to 0.25. Setting 0.5 again compares equal
    // in the node and must leave the 0.25 alone.
    osc->unit()->kernel()->setParameter(1, 0.25f, true);
    osc->setAmplitude(0.5);
    EXPECT_FLOAT_EQ(kernelValue(osc, 1), 0.25f);
    play(osc);
    // 2 differs from the stored 0.5, so this write is sent. One cycle is rendered before the tree
    // is read.
    osc->setAmplitude(2);
    render(kCycle);
    EXPECT_FLOAT_EQ(osc->amplitudeParameter()->value(), 2);
    EXPECT_EQ(osc->amplitude(), 2);

    // Class-level ranges serve users; the node keeps what it is given.
    EXPECT_EQ(BROscillator::frequencyRange().upperBound, 20000);
    EXPECT_EQ(BROscillator::detuningMultiplierRange().lowerBound, 0.9);
    // 30000 lies above the published maximum of 20000. The node goes on reporting 30000 while its
    // parameter reads 20000, so the two may disagree and code must not take one for the other.
    osc->setFrequency(30000);
    render(kCycle);
    EXPECT_EQ(osc->frequency(), 30000);
    EXPECT_FLOAT_EQ(osc->frequencyParameter()->value(), 20000);
    osc->detach();
}

TEST_F(BRGeneratorNodeTest, TheOscillatorPlaysItsDetunedFrequencyOnlyWhileStarted) {
    auto osc = BROscillator::create();
    EXPECT_EQ(osc->waveform().count(), 4096);
    EXPECT_EQ(osc->frequency(), 440);
    play(osc);
    EXPECT_FALSE(osc->isStarted());
    // Being connected and rendered is not enough: until start is called the output has to be
    // exactly zero, not merely quiet.
    EXPECT_EQ(peak(render(4 * kCycle)[0]), 0.0f);

    osc->setDetuningMultiplier(1.1);
    osc->setDetuningOffset(-10);
    osc->start();
    EXPECT_TRUE(osc->isStarted());
    auto out = render(40 * kCycle);
    // Past the default ramp of 10000 samples.
    const std::size_t settled = 12000;
    // The multiplier is applied first and the offset added after it: 440 × 1.1 − 10 = 474. The
    // other order would give (440 − 10) × 1.1 = 473, which the tolerance of 0.5 Hz rejects.
    EXPECT_NEAR(frequencyOf(out[0], settled), 474, 0.5);
    EXPECT_NEAR(frequencyOf(out[1], settled), 474, 0.5);
    EXPECT_NEAR(peak(out[0], settled), 1.0f, 0.01f);

    // With no ramp the next changes take hold at once. The detuning goes back to 1 and 0 so that
    // the limit on the frequency is measured by itself.
    osc->setRampDuration(0);
    osc->setDetuningMultiplier(1);
    osc->setDetuningOffset(0);
    osc->setFrequency(30000);
    out = render(8 * kCycle);
    // The request for 30000 Hz must sound at 20000. Unlimited, it would fold at this sample rate
    // to 44100 − 30000 = 14100 Hz, far outside the 20 Hz allowed.
    EXPECT_NEAR(spm::peakFrequency(out[0], 44100, kCycle), 20000, 20);

    osc->stop();
    EXPECT_FALSE(osc->isStarted());
    EXPECT_EQ(peak(render(2 * kCycle)[0]), 0.0f);
}

TEST_F(BRGeneratorNodeTest, AnOscillatorMadeWhileTheEngineRunsSoundsWithoutARestart) {
    auto first = BRWhiteNoise::create(0.1);
    play(first);
    // Rendering a cycle first makes sure the engine is already running when the oscillator is
    // created and connected.
    render(kCycle);
    auto osc = BROscillator::create(BRTable(), 1000, 0.5);
    // Input bus 1 is named so that the oscillator does not take bus 0 of the mixer; connecting to
    // an occupied bus replaces what was there.
    engine()->connect(osc->avAudioUnitOrNode(), engine()->mainMixerNode(), 0, 1, BRSettings::audioFormat());
    osc->setRampDuration(0);
    // The noise goes silent before the measurement, since otherwise it would add to the peak and
    // disturb the zero crossings.
    first->stop();
    osc->start();
    auto out = render(8 * kCycle);
    EXPECT_NEAR(frequencyOf(out[0], 2 * kCycle), 1000, 1);
    EXPECT_NEAR(peak(out[0], 2 * kCycle), 0.5f, 0.01f);
}

TEST_F(BRGeneratorNodeTest, TheMorphIndexCountsTablesAndIsSentAsAPosition) {
    auto morph = BRMorphingOscillator::create();
    ASSERT_EQ(morph->waveformArray().size(), 4u);
    EXPECT_EQ(morph->amplitude(), 0.5);
    EXPECT_EQ(BRMorphingOscillator::indexRange().upperBound, 3);
    play(morph);
    // The node counts in tables, 0 to 3, but sends the index divided by 3: 1.5 becomes 0.5. The
    // node's own value stays 1.5.
    morph->setIndex(1.5);
    render(kCycle);
    EXPECT_EQ(morph->index(), 1.5);
    EXPECT_FLOAT_EQ(morph->indexParameter()->value(), 0.5f);
    // The planted 0.2 must survive the repeated 1.5. The comparison is made on the index the
    // caller gave, not on the position held by the kernel.
    morph->unit()->kernel()->setParameter(2, 0.2f, true);
    morph->setIndex(1.5);
    EXPECT_FLOAT_EQ(kernelValue(morph, 2), 0.2f);
    // An index past the last table is not limited on the way: 4.5 / 3 = 1.5 reaches the parameter.
    morph->setIndex(4.5);
    render(kCycle);
    EXPECT_FLOAT_EQ(morph->indexParameter()->value(), 1.5f);

    // The default tables in order: triangle, square, sine, sawtooth (crest factors √3, 1, √2, √3;
    // the sawtooth alone has a second harmonic). 441 Hz is 100 samples a period.
    morph->setRampDuration(0);
    morph->setFrequency(441);
    morph->start();
    struct Case {
        double index;
        double crest;
        bool evenHarmonic;
    };
    for (const Case& c : {Case{0, std::sqrt(3.0), false}, Case{1, 1.0, false}, Case{2, std::sqrt(2.0), false},
                          Case{3, std::sqrt(3.0), true}}) {
        SCOPED_TRACE(c.index);
        morph->setIndex(c.index);
        const auto out = render(8 * kCycle)[0];
        const std::size_t from = 2 * kCycle;
        // Peak over RMS tells the shapes apart whatever their level: a sine at 0.5 has an RMS of
        // 0.354 and gives 1.41. The triangle and the sawtooth both give 1.73, which is why the
        // harmonic check below is needed too.
        EXPECT_NEAR(peak(out, from) / rms(out, from), c.crest, 0.05);
        EXPECT_NEAR(peak(out, from), 0.5f, 0.02f);
        std::size_t nfft = 0;
        const auto spectrum = spm::spectrum(out, from, 4096, nfft);
        // Rounds a frequency to its nearest bin. It reads the transform length that the spectrum
        // call has just filled in, so it may be used only after that call. With a length of 4096,
        // 441 Hz is 40.96 and lands in bin 41.
        const auto bin = [&](double f) { return spectrum[static_cast<std::size_t>(f * nfft / 44100 + 0.5)]; };
        // A sawtooth's second harmonic has half the strength of its fundamental, well over the 0.1
        // threshold. The other three shapes have no even harmonics, so only leakage is left there.
        EXPECT_EQ(bin(882) > 0.1 * bin(441), c.evenHarmonic);
    }
}

TEST_F(BRGeneratorNodeTest, AMorphGivenOtherThanFourTablesIsRefusedAndPlaysTheDefaults) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(count);
        // Opened before the node is made and anew for each count, so that it holds the messages of
        // this one construction and the expected number is exactly one.
        OSLogCapture capture;
        auto morph = BRMorphingOscillator::create(std::vector<BRTable>(count, BRTable(BRTableType::square)), 440,
                                                  0.5, 3);
        const auto messages = capture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("exactly 4 tables"), std::string::npos);
        ASSERT_EQ(morph->waveformArray().size(), 4u);
        // The refusal concerns the tables only. The index of 3 given along with them is still used
        // and arrives as 3 / 3 = 1.
        EXPECT_FLOAT_EQ(kernelValue(morph, 2), 1.0f);
        morph->detach();
    }
}

TEST_F(BRGeneratorNodeTest, FMPresetsSetTheFourFrequencyValuesAndARepeatSendsNothing) {
    // A preset as a member function pointer with the four values it must leave behind. None of
    // these equals the value a new oscillator starts with (440, 1, 1, 1), so a preset that skipped
    // one would be caught.
    struct Case {
        void (BRFMOscillator::*preset)();
        double base, carrier, modulating, index;
    };
    for (const Case& c : {Case{&BRFMOscillator::presetStunRay, 200, 90, 10, 25},
                          Case{&BRFMOscillator::presetFogHorn, 25, 10, 5, 10},
                          Case{&BRFMOscillator::presetBuzzer, 400, 28, 0.5, 100},
                          Case{&BRFMOscillator::presetSpiral, 5, 280, 0.2, 100},
                          Case{&BRFMOscillator::presetWobble, 20, 10, 0.9, 20}}) {
        // A new oscillator for each preset, so that no value can be left over from the one before
        // and pass for its own.
        auto fm = BRFMOscillator::create();
        play(fm);
        (fm.get()->*c.preset)();
        render(kCycle);
        EXPECT_EQ(fm->baseFrequency(), c.base);
        EXPECT_EQ(fm->carrierMultiplier(), c.carrier);
        EXPECT_EQ(fm->modulatingMultiplier(), c.modulating);
        EXPECT_EQ(fm->modulationIndex(), c.index);
        EXPECT_EQ(fm->amplitude(), 1);
        EXPECT_FLOAT_EQ(fm->baseFrequencyParameter()->value(), static_cast<float>(c.base));
        // Plants 1 as the base frequency, a value no preset uses. The second call finds the node's
        // values unchanged, so the 1 must still be there.
        fm->unit()->kernel()->setParameter(0, 1, true);
        (fm.get()->*c.preset)();
        EXPECT_FLOAT_EQ(kernelValue(fm, 0), 1);
        // The engine is stopped and the output disconnected before the node is detached, which
        // leaves the mixer free for the next preset's oscillator.
        engine()->stop();
        engine()->disconnectNodeOutput(fm->avAudioUnit());
        fm->detach();
    }
}

TEST_F(BRGeneratorNodeTest, TheFMOscillatorSoundsAtItsCarrier) {
    // A modulation index of 0 removes the sidebands, leaving a plain sine at base × carrier
    // multiplier: 200 × 2 = 400 Hz. The zero crossings can then be counted, and the peak equals
    // the amplitude of 0.8.
    auto fm = BRFMOscillator::create(BRTable(), 200, 2, 1, 0, 0.8);
    play(fm);
    fm->start();
    const auto out = render(40 * kCycle)[0];
    EXPECT_NEAR(frequencyOf(out, 12000), 400, 0.5);
    EXPECT_NEAR(peak(out, 12000), 0.8f, 0.01f);
}

TEST_F(BRGeneratorNodeTest, PulseWidthAndPhaseDistortionPassUnclamped) {
    auto pwm = BRPWMOscillator::create();
    auto pd = BRPhaseDistortionOscillator::create();
    EXPECT_EQ(pwm->pulseWidth(), 0.5);
    play(pwm);
    // Both nodes are connected so that the rendered cycle covers both writes. The phase distortion
    // oscillator is never started, so the sound measured later is the pulse wave alone.
    engine()->connect(pd->avAudioUnitOrNode(), engine()->mainMixerNode(), BRSettings::audioFormat());
    pwm->setPulseWidth(1.5);
    pd->setPhaseDistortion(2);
    render(kCycle);
    EXPECT_EQ(pwm->pulseWidth(), 1.5);
    // The pulse width is published with a maximum of 1, yet 1.5 gets through, whereas the
    // oscillator's frequency above was held at 20000. A published range does not by itself limit
    // what a parameter accepts.
    EXPECT_FLOAT_EQ(pwm->pulseWidthParameter()->value(), 1.5f);
    EXPECT_FLOAT_EQ(pd->phaseDistortionParameter()->value(), 2.0f);
    EXPECT_EQ(BRPhaseDistortionOscillator::phaseDistortionRange().lowerBound, -1);

    pwm->setRampDuration(0);
    pwm->setPulseWidth(0.5);
    pwm->setFrequency(441);
    pwm->start();
    const auto out = render(8 * kCycle)[0];
    EXPECT_NEAR(frequencyOf(out, kCycle), 441, 1);
    // An even square wave at amplitude 1 has an RMS near 1, so this rules out silence or a
    // collapsed pulse after the out-of-range width.
    EXPECT_GT(rms(out, kCycle), 0.5);
    pwm->detach();
    pd->detach();
}

TEST_F(BRGeneratorNodeTest, NoiseSoundsWithoutStartAndStopsToSilence) {
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<BRKernelNode>(double)>>> kinds = {
        {"white", [](double a) { return BRWhiteNoise::create(a); }},
        {"pink", [](double a) { return BRPinkNoise::create(a); }},
        {"brown", [](double a) { return BRBrownianNoise::create(a); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        auto noise = make(0.5);
        // Noise counts as started from the moment it is made, unlike the oscillators, which wait
        // for start.
        EXPECT_TRUE(noise->isStarted());
        EXPECT_FLOAT_EQ(kernelValue(noise, 0), 0.5f);
        play(noise);
        auto out = render(8 * kCycle);
        EXPECT_GT(rms(out[0]), 0.01);
        EXPECT_LE(peak(out[0]), 0.5f);
        EXPECT_EQ(out[0], out[1]);

        // 2 is above the published maximum of 1: the node keeps 2 while the parameter reads 1, the
        // same split as with the oscillator's frequency.
        noise->setValue(std::size_t{0}, 2);
        EXPECT_EQ(noise->value(std::size_t{0}), 2);
        render(kCycle);
        EXPECT_FLOAT_EQ(noise->parameter(0)->value(), 1.0f);

        noise->stop();
        EXPECT_FALSE(noise->isStarted());
        // The first cycle after stop must already be exactly zero in both channels, with no fading
        // tail.
        out = render(kCycle);
        EXPECT_EQ(peak(out[0]), 0.0f);
        EXPECT_EQ(peak(out[1]), 0.0f);
        noise->start();
        EXPECT_GT(rms(render(2 * kCycle)[0]), 0.01);
        engine()->stop();
        engine()->disconnectNodeOutput(noise->avAudioUnit());
        noise->detach();
    }
}

TEST_F(BRGeneratorNodeTest, StruckModelsSoundAtTheirTriggerFrequencyAndEveryTriggerStarts) {
    // ratio: the partial measured (the bell's lower carrier stands 0.5 % below its note); cents:
    // how far it may be (STK's flute is sharp of its note).
    auto check = [&](auto model, const char* name, double ratio, double cents) {
        using Model = typename decltype(model)::type;
        SCOPED_TRACE(name);
        auto node = Model::create();
        Model* tonal = node.get();
        EXPECT_EQ(tonal->frequency(), 110);
        EXPECT_EQ(tonal->amplitude(), 0.5);
        EXPECT_TRUE(node->isStarted());
        // Stopped first, because the model is already started when made. Otherwise the check after
        // the trigger could not show that the trigger itself starts it.
        node->stop();
        EXPECT_FALSE(node->isStarted());
        play(node);
        tonal->trigger(440, 1);
        EXPECT_TRUE(node->isStarted());
        EXPECT_EQ(tonal->frequency(), 440);
        const auto out = render(108 * kCycle)[0];
        EXPECT_GT(rms(out, 4 * kCycle), 0.001);
        // The bell is searched within 0.3 % of 437.8 Hz, about 436.5 to 439.1, narrow enough to
        // exclude its other carrier near 442.2. The rest get 6 %. The first 11025 samples, a
        // quarter of a second, are skipped to pass over the attack.
        const double f = BRPeakFrequency(out, 44100, 440 * ratio, ratio == 1 ? 0.06 : 0.003, 11025);
        EXPECT_NEAR(BRCents(f, 440 * ratio), 0, cents) << f;
        engine()->stop();
        engine()->disconnectNodeOutput(node->avAudioUnit());
        node->detach();
    };
    check(std::type_identity<BRTubularBells>{}, "bells", 0.995, 2);
    check(std::type_identity<BRRhodesPiano>{}, "rhodes", 1, 2);
    check(std::type_identity<BRClarinet>{}, "clarinet", 1, 2);
    check(std::type_identity<BRFlute>{}, "flute", 1, 27);
}

TEST_F(BRGeneratorNodeTest, TheShakerKeepsItsAmplitudeOnMinusOneAndKnowsItsTypes) {
    EXPECT_EQ(BRShakerTypeFromRaw(22), BRShakerType::tunedBambooChimes);
    // 22 is the last type, matching the maximum published for the parameter. A raw value beyond it
    // gives no type instead of the nearest one.
    EXPECT_EQ(BRShakerTypeFromRaw(23), std::nullopt);
    auto shaker = BRShaker::create();
    EXPECT_EQ(shaker->type(), BRShakerType::maraca);
    EXPECT_EQ(shaker->amplitude(), 0.5);
    ASSERT_TRUE(shaker->parameter(0));
    EXPECT_EQ(shaker->parameter(0)->identifier(), "Type");
    shaker->setType(BRShakerType::tambourine);
    EXPECT_EQ(shaker->type(), BRShakerType::tambourine);
    play(shaker);
    shaker->stop();
    // −1 means no new amplitude: the shaker starts and sounds at the 0.5 it already has. A real
    // value, such as the 0.8 below, is stored.
    shaker->trigger(-1);
    EXPECT_TRUE(shaker->isStarted());
    EXPECT_EQ(shaker->amplitude(), 0.5);
    EXPECT_GT(peak(render(8 * kCycle)[0]), 0.001f);
    shaker->trigger(0.8);
    EXPECT_EQ(shaker->amplitude(), 0.8);
}

TEST_F(BRGeneratorNodeTest, StruckKitModelsSoundOnTriggerAndTheVocalTractOnStart) {
    auto pluck = BRPluckedString::create(220, 0.5);
    auto bar = BRMetalBar::create(1, 1, 3, 0.25, 0.2, 500, 0.05, 3, 0.001);
    auto drip = BRDrip::create(10, 0.2, 0, 450, 600, 750, 0.3);
    EXPECT_EQ(BRPluckedString::defaultLowestFrequency(), 110);
    EXPECT_EQ(BRMetalBar::defaultStiffness(), 3);
    // The bar's stiffness is fixed when it is made, so there is no parameter through which it
    // could be changed later.
    EXPECT_FALSE(bar->stiffnessParameter());
    // Runs parallel to the list of nodes below: the same index must mean the same model in both,
    // or a trigger would strike one and the checks look at another.
    const std::vector<std::pair<std::string, std::function<void()>>> struck = {
        {"pluck", [&] { pluck->trigger(220, 0.5); }},
        {"bar", [&] { bar->trigger(); }},
        {"drip", [&] { drip->trigger(); }},
    };
    const std::vector<std::shared_ptr<BRKernelNode>> nodes = {pluck, bar, drip};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(struck[i].first);
        EXPECT_TRUE(nodes[i]->isStarted());
        play(nodes[i]);
        nodes[i]->stop();
        struck[i].second();
        EXPECT_TRUE(nodes[i]->isStarted());
        EXPECT_GT(peak(render(16 * kCycle)[0]), 0.001f);
        engine()->stop();
        engine()->disconnectNodeOutput(nodes[i]->avAudioUnit());
    }

    auto voice = BRVocalTract::create(160, 0.5, 1, 0.6, 0);
    play(voice);
    // The voice is silent until start, while the struck models above were started as soon as they
    // were made.
    EXPECT_EQ(peak(render(2 * kCycle)[0]), 0.0f);
    voice->start();
    const auto out = render(24 * kCycle)[0];
    // The first four cycles are left out to let the voice settle. The tolerance of 3 % is 4.8 Hz
    // around 160.
    EXPECT_NEAR(spm::fundamental(out, 44100, 4 * kCycle, 8192, 100, 1000), 160, 160 * 0.03);
}

}  // namespace
