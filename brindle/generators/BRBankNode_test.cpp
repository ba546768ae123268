// The oscillator banks rendered offline through the engine: registration and the construction
// values in the unit, notes at the shared tuning, the two paths of a property write, the table
// rules and their limits, reset, and refused note numbers.
#include <gtest/gtest.h>

#include <functional>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/generators/BRFMOscillatorBank.hpp"
#include "brindle/generators/BRMorphingOscillator.hpp"
#include "brindle/generators/BRMorphingOscillatorBank.hpp"
#include "brindle/generators/BROscillatorBank.hpp"
#include "brindle/generators/BRPWMOscillatorBank.hpp"
#include "brindle/generators/BRPhaseDistortionOscillatorBank.hpp"
#include "brindle/generators/testing/BRGeneratorMeasures.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {

// A platform unit or node plus a bool must not be accepted by the public constructors; if it were,
// the build would stop here.
static_assert(!std::is_constructible_v<BROscillatorBank, std::shared_ptr<AVAudioUnit>, bool>);
static_assert(!std::is_constructible_v<BRPWMOscillatorBank, std::shared_ptr<AVAudioNode>, bool>);

class BRBankNodeTest : public BREffectTest {
protected:
    // Measures by zero crossings from sample `from` on, which lets a test skip the start of a
    // render.
    static double frequencyOf(const std::vector<float>& s, std::size_t from) {
        return spm::zeroCrossingFrequency(s, 44100, from);
    }
    // Attack, decay and release are 0 and sustain is 1, so a note is at full level at once and the
    // envelope doesn't blur the measurements.
    static std::shared_ptr<BROscillatorBank> instantBank(BRTable table = BRTable()) {
        return BROscillatorBank::create(std::move(table), 0, 0, 1, 0);
    }
};

TEST_F(BRBankNodeTest, EveryBankRegistersItsUnitAndSendsItsConstructionValuesDirectly) {
    struct Case {
        std::string name;
        const char* subtype;
        std::function<std::shared_ptr<BRBankNodeBase>()> make;
        std::vector<std::pair<const char*, AUParameterAddress>> own;
        std::vector<double> ownValues;
    };
    const std::vector<Case> cases = {
        {"BROscillatorBank", "oscb", [] { return BROscillatorBank::create(BRTable(), 0.2, 0.3, 0.4, 0.5, 2, 1, 5); },
         {}, {}},
        {"BRFMOscillatorBank", "fmob",
         [] { return BRFMOscillatorBank::create(BRTable(), 2, 3, 4, 0.2, 0.3, 0.4, 0.5, 2, 1, 5); },
         {{"carrierMultiplier", 8}, {"modulatingMultiplier", 9}, {"modulationIndex", 10}}, {2, 3, 4}},
        {"BRMorphingOscillatorBank", "morb",
         [] {
             return BRMorphingOscillatorBank::create(BRMorphingOscillator::defaultWaveforms(), 2, 0.2, 0.3, 0.4, 0.5,
                                                     2, 1, 5);
         },
         {{"index", 8}}, {2}},
        {"BRPWMOscillatorBank", "pwmb", [] { return BRPWMOscillatorBank::create(0.25, 0.2, 0.3, 0.4, 0.5, 2, 1, 5); },
         {{"pulseWidth", 8}}, {0.25}},
        {"BRPhaseDistortionOscillatorBank", "phdb",
         [] { return BRPhaseDistortionOscillatorBank::create(BRTable(), 0.5, 0.2, 0.3, 0.4, 0.5, 2, 1, 5); },
         {{"phaseDistortion", 8}}, {0.5}},
    };
    // Addresses, not positions: the shared ones run from 0 to 6 and the banks' own start at 8,
    // though the node lists its own first.
    const std::vector<std::pair<const char*, AUParameterAddress>> shared = {
        {"attackDuration", 0}, {"decayDuration", 1}, {"sustainLevel", 2}, {"releaseDuration", 3},
        {"pitchBend", 4},      {"vibratoDepth", 5},  {"vibratoRate", 6}};
    // No two numbers are equal, so two values swapped on the way to the unit would show.
    const std::vector<double> sharedValues = {0.2, 0.3, 0.4, 0.5, 2, 1, 5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = c.make();
        auto* unit = dynamic_cast<BRPolyphonicAudioUnit*>(node->avAudioUnit()->auAudioUnit().get());
        // The pointer is dereferenced below, so a failed cast must end the test here.
        ASSERT_TRUE(unit);
        EXPECT_TRUE(node->midiInstrument());
        const AudioComponentDescription desc{fourCC("aumu"), fourCC(c.subtype), fourCC("Brnd"), 2, 0};
        AudioComponent component = AudioComponentFindNext(nullptr, &desc);
        std::string registered;
        AudioComponentCopyName(component, &registered);
        EXPECT_EQ(registered, "Local " + c.name);
        EXPECT_EQ(node->rampDuration(), BRSettings::rampDuration());

        // Rebuilds the node's order. For the FM bank, position 0 is carrierMultiplier at address 8
        // and position 3 is attackDuration at address 0.
        auto rows = c.own;
        rows.insert(rows.end(), shared.begin(), shared.end());
        auto values = c.ownValues;
        values.insert(values.end(), sharedValues.begin(), sharedValues.end());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].first);
            // The node keeps the double exactly, while the unit holds a float, hence the cast in
            // the last check.
            EXPECT_EQ(node->value(i), values[i]);
            ASSERT_TRUE(node->parameter(i));
            EXPECT_EQ(node->parameter(i)->identifier(), rows[i].first);
            EXPECT_EQ(node->parameter(i)->address(), rows[i].second);
            EXPECT_FLOAT_EQ(unit->directValue(rows[i].second, rows[i].first), static_cast<float>(values[i]));
        }
        node->detach();
    }
}

TEST_F(BRBankNodeTest, AChordSoundsAtTheSharedTuningFrequencies) {
    auto bank = instantBank();
    play(bank);
    // No pitch is given with these notes; the checks below take the expected frequencies from the
    // tuning table.
    for (std::uint8_t note : {60, 64, 67}) bank->play(note, 100, 0, 0.0);
    const auto out = render(16 * kCycle)[0];
    const auto table = BRPolyphonicNode::tuningTable();
    double weakest = 1;
    for (std::uint8_t note : {60, 64, 67}) {
        SCOPED_TRACE(static_cast<int>(note));
        // Keeps the smallest of the three partials, so one missing note is enough to fail the 0.05
        // limit.
        weakest = std::min(weakest, BRPartial(out, table->frequency(note), kCycle));
    }
    EXPECT_GT(weakest, 0.05);
    // Between the notes only leakage.
    EXPECT_LT(BRPartial(out, table->frequency(62), kCycle), 0.25 * weakest);
    EXPECT_LT(BRPartial(out, table->frequency(66), kCycle), 0.25 * weakest);

    // reset() silences every voice at once.
    bank->reset();
    EXPECT_EQ(peak(render(kCycle)[0]), 0.0f);
}

TEST_F(BRBankNodeTest, PitchBendIsTakenWholeBeforeSetUpAndHeldToTheTreeRangeAfter) {
    auto bank = instantBank();
    bank->setPitchBend(30);  // not set up yet: the direct setter holds ±48
    EXPECT_FALSE(bank->internalAU()->isSetUp());
    play(bank);
    // Playing through the engine has set the unit up, so later writes take the parameter tree.
    EXPECT_TRUE(bank->internalAU()->isSetUp());
    bank->play(36, 100, 0, 0.0);
    const double base = BRPolyphonicNode::tuningTable()->frequency(36);
    auto out = render(16 * kCycle)[0];
    // 30 semitones is 2.5 octaves, a factor of about 5.66.
    EXPECT_NEAR(frequencyOf(out, 2 * kCycle), base * std::pow(2.0, 30.0 / 12), 2);

    bank->setRampDuration(0.001);
    // The node already holds 30 and setValue skips an equal value, so 0 is written first to make
    // the next 30 reach the tree.
    bank->setPitchBend(0);
    bank->setPitchBend(30);
    EXPECT_EQ(bank->pitchBend(), 30);
    out = render(16 * kCycle)[0];
    // The factor 4 is 24 semitones: the tree held the bend to 24, though pitchBend() still returns
    // 30.
    EXPECT_NEAR(frequencyOf(out, 2 * kCycle), base * 4, 1);
}

TEST_F(BRBankNodeTest, ALaterTableReplacesOnlyThePointsThatFit) {
    auto bank = instantBank(BRTable(std::vector<float>(4096, 1.0f)));
    play(bank);
    // 110.25 Hz is 44100 / 400, so one pass through the table takes 400 samples.
    bank->play(45, 127, 110.25, 0);
    auto out = render(8 * kCycle)[0];
    // Every point is 1, so the output has to stay above zero once the first cycle is past.
    EXPECT_GT(*std::min_element(out.begin() + kCycle, out.end()), 0.0f);

    // Half the points: a square at the note's frequency.
    bank->setWaveform(BRTable(std::vector<float>(2048, -1.0f)));
    out = render(16 * kCycle)[0];
    EXPECT_NEAR(frequencyOf(out, 2 * kCycle), 110.25, 0.5);
    // The node keeps the short table as given, although the unit still plays 4096 points.
    EXPECT_EQ(bank->waveform()->count(), 2048);

    // More points than the unit holds: the first 4096 are sent, with a log line.
    OSLogCapture capture;
    bank->setWaveform(BRTable(std::vector<float>(8192, -1.0f)));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("8192"), std::string::npos);
    out = render(8 * kCycle)[0];
    // All 4096 points are now -1, so the output must stay below zero.
    EXPECT_LT(*std::max_element(out.begin() + kCycle, out.end()), 0.0f);
}

TEST_F(BRBankNodeTest, RefusedNotesAndTableArraysLeaveTheBankAsItWas) {
    auto morph = BRMorphingOscillatorBank::create();
    ASSERT_EQ(morph->waveformArray().size(), 4u);
    play(morph);
    // Capturing starts after set-up, so the count of 3 covers just the refused calls.
    OSLogCapture capture;
    morph->play(200, 100, 440.0, 0);
    // 128 is the lowest note number refused.
    morph->stop(128);
    morph->setWaveformArray(std::vector<BRTable>(3));
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("200"), std::string::npos);
    EXPECT_NE(messages[2].find("exactly 4 tables"), std::string::npos);
    EXPECT_EQ(morph->waveformArray().size(), 4u);
    EXPECT_EQ(peak(render(4 * kCycle)[0]), 0.0f);
    // The bank still has its four tables and must sound a valid note.
    morph->play(69, 100, 440.0, 0);
    EXPECT_GT(peak(render(4 * kCycle)[0], kCycle), 0.01f);
}

}  // namespace
