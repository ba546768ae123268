// The mandolin rendered offline through the engine: a chord and a strum, the two paths of a value
// write, presets and their printout, refused courses, and frets heard at their pitch.
#include "brindle/generators/BRMandolin.hpp"

#include <gtest/gtest.h>

#include "brindle/generators/testing/BRGeneratorMeasures.hpp"

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {

using BRMandolinTest = BREffectTest;

TEST_F(BRMandolinTest, ValuesGoDirectBeforeSetUpAndPresetsPrintThemselves) {
    auto mandolin = BRMandolin::create(0.5, 2);
    auto unit = mandolin->internalAU();
    ASSERT_TRUE(unit);
    // The values given to create have reached the unit through its direct setters.
    EXPECT_FLOAT_EQ(unit->detune(), 0.5f);
    EXPECT_FLOAT_EQ(unit->bodySize(), 2);
    EXPECT_EQ(mandolin->rampDuration(), BRSettings::rampDuration());
    EXPECT_FALSE(unit->isSetUp());
    mandolin->presetAcidMandolin();
    EXPECT_FLOAT_EQ(unit->detune(), 1.876f);
    EXPECT_FLOAT_EQ(unit->bodySize(), 2.948f);
    // The same values again send nothing.
    unit->setDetune(1);
    // The unit was just moved to 1 without the node knowing. The node still stores 1.876, finds
    // the preset unchanged and sends nothing, so the 1 survives.
    mandolin->presetAcidMandolin();
    EXPECT_FLOAT_EQ(unit->detune(), 1);

    {
        OSLogCapture capture;
        mandolin->printCurrentValuesAsPreset();
        const auto messages = capture.messages();
        ASSERT_EQ(messages.size(), 4u);
        EXPECT_NE(messages[0].find("public func presetSomeNewMandolin() {"), std::string::npos);
        EXPECT_NE(messages[1].find("    detune = 1.876"), std::string::npos);
        EXPECT_NE(messages[2].find("    bodySize = 2.948"), std::string::npos);
        // The last message carries a newline of its own after the brace.
        EXPECT_NE(messages[3].find("}\n"), std::string::npos);
    }
    {
        // This setting is global, so it is switched back on at the end of the block; otherwise
        // later log checks would find nothing.
        BRSettings::setEnableLogging(false);
        OSLogCapture capture;
        mandolin->printCurrentValuesAsPreset();
        EXPECT_TRUE(capture.messages().empty());
        BRSettings::setEnableLogging(true);
    }

    // Once set up, writes go through the tree and leave the direct values alone.
    play(mandolin);
    EXPECT_TRUE(unit->isSetUp());
    mandolin->presetOctaveUpMandolin();
    // The direct value is still the 1 set by hand, which shows that the write took the parameter
    // handle, while the node itself stores 1.996.
    EXPECT_FLOAT_EQ(unit->detune(), 1);
    EXPECT_EQ(mandolin->detune(), 1.996);
}

TEST_F(BRMandolinTest, AChordStrumsAndCoursesOutsideTheFourAreRefused) {
    auto mandolin = BRMandolin::create(1, 1);
    play(mandolin);
    // Silence before the refused calls gives the baseline for the same check after them.
    EXPECT_EQ(peak(render(2 * kCycle)[0]), 0.0f);
    OSLogCapture capture;
    // Course 4 is one past the upper end and -1 is one below the lower, and each leaves one log
    // line, hence two messages.
    mandolin->fret(60, 4);
    mandolin->pluck(-1, 0.5, 100);
    EXPECT_EQ(capture.messages().size(), 2u);
    EXPECT_EQ(peak(render(2 * kCycle)[0]), 0.0f);

    // The notes lie seven semitones apart, from 196 Hz on course 0 to about 659 Hz on course 3.
    mandolin->prepareChord(55, 62, 69, 76);
    mandolin->strum(0.5, 100);
    const auto out = render(24 * kCycle)[0];
    // Shows only that the strum sounds; pitch is measured in the next test.
    EXPECT_GT(rms(out), 0.001);
}

// Frets heard at their pitch in mono and in stereo.
TEST_F(BRMandolinTest, FretsSoundAtTheirPitchWhetherSentBeforeOrAfterTheEngineStarts) {
    // One rendering: the note fretted, whether that happens before the engine starts, the channel
    // count of the connection, and the pitch expected.
    struct Case {
        std::uint8_t note;
        bool beforeStart;
        AVAudioChannelCount channels;
        double hertz;
    };
    for (const Case c : {Case{57, true, 1, 220}, Case{69, true, 1, 440}, Case{81, true, 1, 880},
                         Case{57, false, 1, 220}, Case{81, false, 1, 880}, Case{57, true, 2, 220},
                         Case{69, true, 2, 440}, Case{81, true, 2, 880}, Case{57, false, 2, 220},
                         Case{69, false, 2, 440}}) {
        SCOPED_TRACE(std::to_string(c.note) + (c.beforeStart ? " before, " : " after, ") +
                     std::to_string(c.channels) + " channels");
        auto mandolin = BRMandolin::create(1, 1);
        if (c.beforeStart) mandolin->fret(c.note, 0);
        // Connected by hand so that each case can choose its channel count.
        engine()->connect(mandolin->avAudioUnitOrNode(), engine()->mainMixerNode(),
                          AVAudioFormat::standard(44100, c.channels));
        engine()->start();
        // Lets the engine run first, so a late fret reaches a unit that is already rendering.
        render(2 * kCycle);
        if (!c.beforeStart) mandolin->fret(c.note, 0);
        mandolin->pluck(0, 0.4, 127);
        const auto out = render(16 * kCycle)[0];
        const double heard = BRPeakFrequency(out, 44100, c.hertz, 0.06, 1024);
        // Two cents is a narrow margin: about 0.5 Hz at 440 Hz.
        EXPECT_NEAR(BRCents(heard, c.hertz), 0, 2) << heard << " Hz";
        engine()->stop();
        // The next case connects a new mandolin to the same mixer, so this one is taken off first.
        engine()->disconnectNodeOutput(mandolin->avAudioUnitOrNode());
    }
}

}  // namespace
