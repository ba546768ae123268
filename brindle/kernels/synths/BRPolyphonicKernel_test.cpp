// Note handling, hand-over from other threads, tables and output buffers: the core both families
// share, driven through a bank and a filter synth.
#include "brindle/kernels/synths/BRPolyphonicKernel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

#include "brindle/kernels/synths/BRBankAudioUnit.hpp"
#include "brindle/kernels/synths/BRFilterSynthAudioUnit.hpp"
#include "brindle/kernels/synths/testing/BRPolyTestRig.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
using polytest::Rig;

// Runs each test on an oscillator bank and on a filter synth, with a table and an instant envelope
// in place before the body starts. The high cutoff lets the filter synth meet the same level
// figures as the bank.
template <class Unit>
struct PolyNotes : ::testing::Test {
    Rig<Unit> rig;
    PolyNotes() {
        rig.table(polytest::one);
        rig.instantEnvelope();
        if constexpr (std::is_base_of_v<BRFilterSynthAudioUnit, Unit>) rig.unit->setFilterCutoffFrequency(22050);
    }
    const BRPolyphonicKernel& kernel() { return rig.unit->kernel(); }
    const BRPolyVoice& note(int n) { return kernel().noteState(n); }
    // The list walked from its head, newest first.
    std::vector<int> listed() {
        std::vector<int> notes;
        // Each entry is matched to its note number by address. The count check below runs on every
        // call, so a list that disagrees with activeNoteCount() fails whichever test walks it.
        for (const BRPolyVoice* v = kernel().firstActiveNote(); v; v = v->nextNote)
            for (int n = 0; n < 128; ++n)
                if (&kernel().noteState(n) == v) notes.push_back(n);
        EXPECT_EQ(static_cast<std::int32_t>(notes.size()), kernel().activeNoteCount());
        return notes;
    }
};
using Units = ::testing::Types<BROscillatorBankAudioUnit, BROscillatorFilterSynthAudioUnit>;
TYPED_TEST_SUITE(PolyNotes, Units);
}  // namespace

TYPED_TEST(PolyNotes, NotesJoinNewestFirstAndLeaveOnlyBelowTheFloor) {
    auto& rig = this->rig;
    rig.unit->setReleaseDuration(0.1f);
    rig.midi(0x90, 60, 100);
    rig.midi(0x91, 64, 100);  // any channel
    rig.render(512);
    EXPECT_EQ(this->listed(), (std::vector<int>{64, 60}));
    rig.midi(0x80, 60, 0);
    rig.render(64);
    EXPECT_EQ(this->note(60).stage, BRPolyVoice::releasing);
    // Released with 0.1 s: it stays while its envelope is at or above 1e-5, then leaves.
    int cycles = 0;
    // Each 64-frame cycle is rendered as one chunk, so ampLevel between cycles is the very value
    // the kernel held against its floor. The cap of 1000 ends the loop if the note never leaves;
    // more than 10 cycles means the tail outlasted 640 frames.
    while (this->kernel().activeNoteCount() == 2 && cycles < 1000) {
        EXPECT_GE(double(this->note(60).ampLevel), 1e-5);
        rig.render(64);
        ++cycles;
    }
    EXPECT_GT(cycles, 10);
    EXPECT_EQ(this->listed(), (std::vector<int>{64}));
    EXPECT_EQ(this->note(60).stage, BRPolyVoice::idle);
}

TYPED_TEST(PolyNotes, ARestartedNoteKeepsItsEnvelopeAndTakesTheNewPitchAndLevel) {
    auto& rig = this->rig;
    rig.unit->setAttackDuration(0.5f);
    rig.unit->startNote(60, 64);
    rig.render(4410);
    const float level = this->note(60).ampLevel;
    EXPECT_NEAR(level, 0.2f, 0.02f);
    // Arrives while the 0.5 s attack is still rising, so noteOn() takes its restart path: the
    // voice isn't linked again and the list holds note 60 once.
    rig.unit->startNote(60, 127, 880.0f);
    rig.render(64);
    EXPECT_GT(this->note(60).ampLevel, level);  // still rising, not restarted from 0
    EXPECT_EQ(this->note(60).frequency, 880.0f);
    EXPECT_EQ(this->note(60).velocity, 127);
    EXPECT_EQ(this->listed(), (std::vector<int>{60}));
}

// A note-on and a note-off inside one render cycle take effect at their frames, not at the
// cycle's start or end.
TYPED_TEST(PolyNotes, NotesStartAndStopAtTheirFramesInsideACycle) {
    auto& rig = this->rig;
    rig.midi(0x90, 69, 127, 100);
    rig.midi(0x80, 69, 0, 300);
    rig.render(512);
    // The constant table never crosses zero, so a zero frame can only mean silence; a sine would
    // give false gaps. The instant envelope lets the silence begin exactly at frame 300.
    const auto sounding = [&](std::size_t i) { return rig.left[i] != 0.0f; };
    for (std::size_t i = 0; i < 100; ++i) ASSERT_FALSE(sounding(i)) << "frame " << i;
    for (std::size_t i = 100; i < 300; ++i) ASSERT_TRUE(sounding(i)) << "frame " << i;
    for (std::size_t i = 300; i < 512; ++i) ASSERT_FALSE(sounding(i)) << "frame " << i;
}

TYPED_TEST(PolyNotes, NoteOffsOnIdleOrReleasingNotesDoNothing) {
    auto& rig = this->rig;
    // Three forms of note-off meet idle notes here: the direct message, status 0x80 and a note-on
    // with velocity 0. Later, the second stop on note 60 must leave its release running, so the
    // level keeps falling.
    rig.unit->stopNote(61);
    rig.midi(0x80, 62, 0);
    rig.midi(0x90, 63, 0);
    rig.render(64);
    EXPECT_TRUE(this->listed().empty());
    rig.unit->setReleaseDuration(1);
    rig.unit->startNote(60, 100);
    rig.render(64);
    rig.unit->stopNote(60);
    rig.render(64);
    const float releasing = this->note(60).ampLevel;
    rig.unit->stopNote(60);
    rig.render(64);
    EXPECT_EQ(this->note(60).stage, BRPolyVoice::releasing);
    EXPECT_LT(this->note(60).ampLevel, releasing);
}

TYPED_TEST(PolyNotes, ASustainOfZeroStaysListedUntilReleased) {
    auto& rig = this->rig;
    rig.unit->setSustainLevel(0);
    rig.unit->setDecayDuration(0.01f);
    rig.unit->startNote(60, 100);
    // Long enough for the envelope to decay under the kernel's floor while the note is held. After
    // the stop the level is already below it, so one 64-frame cycle is enough to drop the voice.
    rig.render(44100);
    EXPECT_LT(this->note(60).ampLevel, 1e-5f);
    EXPECT_EQ(this->listed(), (std::vector<int>{60}));
    rig.unit->stopNote(60);
    rig.render(64);
    EXPECT_TRUE(this->listed().empty());
}

TYPED_TEST(PolyNotes, AllNotesOffSilencesAtOnceAndOtherControllersChangeNothing) {
    auto& rig = this->rig;
    // A long release tells the cases apart: notes merely released would still be listed 512 frames
    // after the message.
    rig.unit->setReleaseDuration(1);
    rig.midi(0x90, 60, 127);
    rig.midi(0x90, 67, 127);
    rig.render(512);
    for (std::uint8_t controller : {1, 7, 64, 120, 121, 122, 124}) rig.midi(0xB0, controller, 0);
    rig.midi(0xE0, 0, 0x7F);  // pitch bend messages are not read either
    rig.render(512);
    EXPECT_EQ(this->listed(), (std::vector<int>{67, 60}));
    // Two notes at full velocity on the constant table sum to 2, halved to 1.
    EXPECT_NEAR(rig.left.back(), 1.0f, 1e-4f);
    rig.midi(0xB3, 123, 0);
    rig.render(512);
    EXPECT_TRUE(this->listed().empty());
    EXPECT_EQ(polytest::peak(rig.left, rig.left.size() - 512), 0.0f);
}

TYPED_TEST(PolyNotes, NotesWithoutASlotAreIgnoredOnEveryPath) {
    auto& rig = this->rig;
    rig.unit->startNote(128, 100);
    rig.unit->startNote(200, 100, 440.0f);
    rig.unit->stopNote(255);
    // Data bytes above 127: note 128 is the first without a slot, while the next message has a
    // valid note but a velocity of 128.
    rig.midi(0x90, 0x80, 100);
    rig.midi(0x90, 60, 0x80);
    rig.midi(0x80, 0xFF, 0);
    rig.render(512);
    EXPECT_TRUE(this->listed().empty());
    EXPECT_EQ(polytest::peak(rig.left), 0.0f);
}

TYPED_TEST(PolyNotes, NoteMessagesFromAnotherThreadNeverRaceTheRender) {
    auto& rig = this->rig;
    rig.unit->setReleaseDuration(0.001f);
    // All 128 start in one cycle.
    for (int n = 0; n < 128; ++n) rig.unit->startNote(static_cast<std::uint8_t>(n), 100);
    rig.render(64);
    EXPECT_EQ(this->listed().size(), 128u);
    std::atomic<bool> done{false};
    std::thread player([&] {
        for (int round = 0; round < 200; ++round) {
            // Tables replaced and values set under sounding notes as well.
            if (round % 20 == 0) rig.table(round % 40 ? polytest::sine : polytest::one, 256);
            rig.unit->setVibratoDepth(float(round % 3));
            rig.unit->setVibratoRate(5);
            for (int n = 0; n < 128; ++n) {
                const auto note = static_cast<std::uint8_t>(n);
                // Each note alternates between start and stop from round to round. Velocities stay
                // within 1 to 127, note 127 wrapping back to 1, so no start turns into a stop
                // through velocity 0.
                if ((n + round) % 2) rig.unit->startNote(note, static_cast<std::uint8_t>(1 + n % 127));
                else rig.unit->stopNote(note);
            }
        }
        done = true;
    });
    while (!done) rig.render(64, 64);
    player.join();
    // Sent after the join, so no start can follow these stops.
    for (int n = 0; n < 128; ++n) rig.unit->stopNote(static_cast<std::uint8_t>(n));
    rig.render(44100, 64);
    // A flood fills the queue and loses starts, never stops.
    EXPECT_TRUE(this->listed().empty());
}

TYPED_TEST(PolyNotes, RenderingAllocatesNothingWhileNotesAndTablesChange) {
    auto& rig = this->rig;
    // Depth and rate are both non-zero, since fillModulation() returns early when either is 0 and
    // its work would escape the count.
    rig.unit->setVibratoDepth(1);
    rig.unit->setVibratoRate(5);
    AudioUnitRenderActionFlags flags = 0;
    const auto& render = rig.unit->renderBlock();
    for (int round = 0; round < 8; ++round) {
        rig.table(round % 2 ? polytest::sine : polytest::one);  // made on this thread, outside the count
        for (int n = 0; n < 128; ++n)
            if ((n + round) % 3 == 0) rig.unit->startNote(static_cast<std::uint8_t>(n), 90);
            else rig.unit->stopNote(static_cast<std::uint8_t>(n));
        rig.midi(0x90, static_cast<std::uint8_t>(round), 100);
        if (round == 5) rig.midi(0xB0, 123, 0);
        // Counts only the four render calls below; the table, notes and MIDI events were handed
        // over before it. The first cycle takes them up.
        AllocationCounter counter;
        for (int cycle = 0; cycle < 4; ++cycle) {
            ASSERT_EQ(render(&flags, &rig.ts, 512, 0, rig.out.get(), {}), noErr);
            rig.ts.mSampleTime += 512;
        }
        EXPECT_EQ(counter.count(), 0u) << "round " << round;
    }
}

TYPED_TEST(PolyNotes, AReplacedTableLivesWhileANoteReadsItAndNoLonger) {
    auto& rig = this->rig;
    rig.unit->setReleaseDuration(0);
    rig.unit->startNote(60, 127);
    rig.render(512);
    const BRVoiceTableSlot& slot = *rig.unit->kernel().tableSlot(0);
    // Note 60 goes on reading the table it bound at its start, so its output stays at 0.5 · 1
    // while ten tables of value 0.5 come in. Note 72 then binds the latest, giving 0.5 · (1 + 0.5)
    // = 0.75.
    for (int i = 0; i < 10; ++i) {
        rig.table([](double) { return 0.5f; });
        rig.render(64);
    }
    // The held note plays its first table; a new one plays the latest.
    EXPECT_NEAR(rig.left.back(), 0.5f, 1e-4f);
    rig.unit->startNote(72, 127);
    rig.render(512);
    EXPECT_NEAR(rig.left.back(), 0.75f, 1e-3f);
    // Eleven tables have been set by now. Note 60 keeps the first and note 72 reads the latest, so
    // a bound of 3 shows that those in between were freed.
    EXPECT_LE(slot.liveTables(), 3u);
    rig.unit->stopNote(60);
    rig.unit->stopNote(72);
    rig.render(2048);
    EXPECT_TRUE(this->listed().empty());
    rig.table(polytest::one);
    EXPECT_LE(slot.liveTables(), 2u);
}

TYPED_TEST(PolyNotes, OnlyTheBuffersPresentAreWritten) {
    auto& rig = this->rig;
    rig.unit->setAttackDuration(0);
    rig.unit->startNote(60, 127);
    AudioUnitRenderActionFlags flags = 0;
    auto mono = AudioBufferListCreate(1, 512 * 4);
    ASSERT_EQ(rig.unit->renderBlock()(&flags, &rig.ts, 512, 0, mono.get(), {}), noErr);
    EXPECT_NEAR(AudioBufferListChannel(mono.get(), 0)[511], 0.5f, 1e-4f);

    auto three = AudioBufferListCreate(3, 512 * 4);
    // A marker in the third buffer: process() takes two outputs at most, so the 7 must survive
    // while the first two get the same halved sum.
    for (int i = 0; i < 512; ++i) AudioBufferListChannel(three.get(), 2)[i] = 7.0f;
    ASSERT_EQ(rig.unit->renderBlock()(&flags, &rig.ts, 512, 0, three.get(), {}), noErr);
    EXPECT_NEAR(AudioBufferListChannel(three.get(), 0)[100], 0.5f, 1e-4f);
    EXPECT_NEAR(AudioBufferListChannel(three.get(), 1)[100], 0.5f, 1e-4f);
    EXPECT_EQ(AudioBufferListChannel(three.get(), 2)[100], 7.0f);
}

TYPED_TEST(PolyNotes, ANoteStartedBeforeItsTableIsSilent) {
    // A rig of its own, as the fixture's already has a table.
    Rig<TypeParam> bare;
    bare.instantEnvelope();
    if constexpr (std::is_base_of_v<BRFilterSynthAudioUnit, TypeParam>) bare.unit->setFilterCutoffFrequency(22050);
    bare.unit->startNote(60, 127);
    bare.render(1024);
    EXPECT_EQ(polytest::peak(bare.left), 0.0f);
    bare.unit->setWaveformValue(1.0f, 5);  // no table yet: nothing to write to
    bare.table(polytest::one, 16);
    bare.unit->setWaveformValue(1.0f, 16);  // beyond the table: ignored
    bare.unit->setupWaveform(-4);           // refused
    bare.unit->startNote(64, 127);
    bare.render(4096);
    // Note 60 is still held, but tables are bound only on a start from idle, so it stays silent
    // after the table arrives. The level is 0.5 from note 64 alone, not 1.
    EXPECT_NEAR(bare.left.back(), 0.5f, 1e-3f);
}
