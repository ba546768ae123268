/*
 * Drives sequencer tracks and whole sequencers against instruments that record the MIDI they
 * receive. The fixture puts the engine in offline manual rendering, so time moves only when a test
 * renders and message frames can be compared exactly. Other checks read the engine kernel
 * directly, where notes and raw events are kept in separate lists. Log capture covers the cases
 * that are reported by message. The last test edits a track while a second thread renders it.
 */
#include "brindle/sequencing/BRSequencer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "brindle/midi/testing/MIDIFileBytes.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "brindle/testing/BRMIDIRecordingUnit.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

// Tracks aimed at recording instruments in the holder's engine, rendered offline.
class BRSequencerTest : public BRGraphTest {
protected:
    // Also the maximum given to manual rendering, so no test may ask for a larger cycle.
    static constexpr AVAudioFrameCount kFrames = 512;

    // The completion handler writes to a local by reference and the node is built from it right
    // after, so instantiation has to complete before the call returns.
    std::shared_ptr<BRNode> instrument() {
        BRMIDIRecordingUnit::registerUnit();
        std::shared_ptr<AVAudioUnit> unit;
        AVAudioUnit::instantiate(BRMIDIRecordingUnit::description(), 0,
                                 [&](std::shared_ptr<AVAudioUnit> u, std::optional<NSError>) { unit = u; });
        return std::make_shared<BRNode>(unit, true);
    }
    // The cast is unchecked: pass only nodes made by `instrument()`.
    static BRMIDIRecordingUnit& recorder(const std::shared_ptr<BRNode>& node) {
        return static_cast<BRMIDIRecordingUnit&>(*node->avAudioUnit()->auAudioUnit());
    }
    // Manual rendering is enabled before the engine starts, and the buffer is created afterwards
    // because it takes its format from that mode.
    void startEngine(const std::shared_ptr<BRNode>& output) {
        BRManager::setOutput(output);
        auto engine = BRManager::engine();
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), kFrames);
        engine->start();
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), kFrames);
    }
    void render(int cycles) {
        for (int i = 0; i < cycles; ++i) BRManager::engine()->renderOffline(kFrames, *buffer);
    }
    bool logged(const std::string& text) const {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // Raw events only. Notes added with a duration live in `kernel().notes()` and do not show up
    // here.
    static std::vector<std::uint8_t> statuses(const BRSequencerTrack& track) {
        std::vector<std::uint8_t> out;
        for (const auto& e : track.internalAU()->kernel().events()) out.push_back(e.status);
        return out;
    }

    std::shared_ptr<AVAudioPCMBuffer> buffer;
    OSLogCapture capture;
};

TEST_F(BRSequencerTest, ATrackPlaysItsNotesOnTheirChannelIntoItsTarget) {
    auto target = instrument();
    auto track = BRSequencerTrack::create(target);
    ASSERT_TRUE(track->internalAU());
    EXPECT_EQ(track->internalAU()->componentName(), "Local BRSequencerTrack");
    EXPECT_EQ(BRManager::internalConnections().back(), track);
    startEngine(target);

    track->add(60, 100, 9, 0, 0.5);
    track->add(62, 90, 0, 0.25, 0.5);
    track->playFromStart();
    render(60);
    const auto m = recorder(target).messages();
    ASSERT_EQ(m.size(), 4u);
    // Positions are 22050 frames per beat, plus one 512-frame cycle of latency. Beat 0.25 is
    // 5512.5 and arrives as 5512; the second note ends at beat 0.75, 16537.5, seen as 16537. Each
    // note-off repeats the velocity of its note-on, and the channel sits in the low four bits: 9
    // gives 0x99 and 0x89.
    EXPECT_EQ(m[0], (BRRecordedMIDI{512, 0x99, 60, 100}));
    EXPECT_EQ(m[1], (BRRecordedMIDI{512 + 5512, 0x90, 62, 90}));
    EXPECT_EQ(m[2], (BRRecordedMIDI{512 + 11025, 0x89, 60, 100}));
    EXPECT_EQ(m[3], (BRRecordedMIDI{512 + 16537, 0x80, 62, 90}));

    // Writing the field alone does not re-aim the unit.
    auto other = instrument();
    const AudioUnit before = track->internalAU()->kernel().target();
    track->setTargetNode(other);
    EXPECT_EQ(track->internalAU()->kernel().target(), before);
    track->setTarget(other);
    EXPECT_EQ(track->internalAU()->kernel().target(), other->avAudioUnit()->audioUnit());
}

TEST_F(BRSequencerTest, RawEventsKeepTheirChannelAndOnlyThreeByteChannelMessagesCount) {
    auto track = BRSequencerTrack::create();
    track->add(BRMIDIEvent{0x92, 64, 80}, 1.0);
    track->add(BRMIDIEvent{0xC0, 5}, 1.0);        // program change: two bytes
    track->add(BRMIDIEvent{0xF2, 1, 2}, 1.0);     // system message
    track->add(BRMIDIEvent{0xB3, 7, 100, 0}, 2.0);  // longer: its first three bytes
    // Of the four events, the two-byte one and the system message are gone. The one at beat 2 then
    // survives the removal at beat 1.
    EXPECT_EQ(statuses(*track), (std::vector<std::uint8_t>{0x92, 0xB3}));
    track->removeEvent(1.0);
    EXPECT_EQ(statuses(*track), (std::vector<std::uint8_t>{0xB3}));
    track->clear();
    EXPECT_TRUE(statuses(*track).empty());
}

TEST_F(BRSequencerTest, TransportAcrossTracksDelayPauseAndProperties) {
    auto a = instrument(), b = instrument();
    BRSequencer seq(std::vector<std::shared_ptr<BRNode>>{a, b});
    ASSERT_EQ(seq.tracks.size(), 2u);
    EXPECT_EQ(seq.getTrackFor(b), seq.tracks[1]);
    EXPECT_EQ(seq.getTrackFor(instrument()), nullptr);
    startEngine(a);

    seq.tracks[0]->setLength(8);
    seq.tracks[1]->setLength(4);
    // With tracks of 8 and 4 beats the sequencer reports the shorter, while setting the length
    // writes to both tracks.
    EXPECT_EQ(seq.length(), 4);
    seq.setLength(16);
    EXPECT_EQ(seq.tracks[0]->length(), 16);
    EXPECT_EQ(seq.tracks[1]->length(), 16);
    seq.setTempo(90);
    EXPECT_EQ(seq.tracks[1]->tempo(), 90);
    // Back to 120 BPM, on which the frame counts below depend.
    seq.setTempo(120);

    seq.playAfterDelay(2);
    EXPECT_TRUE(seq.isPlaying());
    for (const auto& t : seq.tracks) {
        // 2 beats at 120 BPM last one second, so both tracks stand 44100 frames before zero before
        // anything has been rendered.
        EXPECT_EQ(t->internalAU()->positionInSamples(), -44100);
        EXPECT_DOUBLE_EQ(t->currentPosition(), -2);
    }
    render(10);
    seq.pause();
    EXPECT_FALSE(seq.isPlaying());
    // A cycle rendered after the pause must not count: the position stays at -44100 + 5120 =
    // -38980.
    render(1);
    const auto paused = seq.tracks[0]->internalAU()->positionInSamples();
    EXPECT_EQ(paused, -44100 + 10 * 512);
    render(5);
    EXPECT_EQ(seq.tracks[0]->internalAU()->positionInSamples(), paused);
    seq.play();
    render(2);
    // Playing again goes on from the paused position instead of repeating the delay.
    EXPECT_EQ(seq.tracks[1]->internalAU()->positionInSamples(), paused + 2 * 512);
    seq.rewind();
    EXPECT_EQ(seq.tracks[0]->internalAU()->positionInSamples(), 0);
    seq.stop();

    // Out-of-range indices add nothing.
    for (std::int64_t index : {2, -1}) {
        // Emptied on each pass, so that a message from the previous index cannot satisfy the
        // check.
        capture.clear();
        seq.add(60, 100, 0, 0, 1, index);
        EXPECT_TRUE(logged("Track index " + std::to_string(index) + " out of range (sequencer has 2 tracks)"));
    }
    // The event overload checks its index as well; here the index is the last argument, after the
    // position.
    seq.add(BRMIDIEvent{0xB0, 1, 1}, 0, 5);
    EXPECT_TRUE(logged("Track index 5 out of range (sequencer has 2 tracks)"));
    seq.add(60, 100, 0, 0, 1, 1);
    EXPECT_EQ(seq.tracks[1]->internalAU()->kernel().notes().size(), 1u);
    EXPECT_TRUE(seq.tracks[0]->internalAU()->kernel().notes().empty());

    auto added = seq.addTrack(b);
    EXPECT_EQ(seq.tracks.back(), added);
    EXPECT_EQ(added->targetNode(), b);
}

TEST_F(BRSequencerTest, WithoutNodesThereAreNoTracks) {
    // The default constructor logs a hint, while an explicitly empty node list is silent.
    BRSequencer none;
    EXPECT_TRUE(logged("no nodes connected to sequencer at init - be sure to connect some via addTrack"));
    // Without this the hint logged for `none` would fail the check on `empty`.
    capture.clear();
    BRSequencer empty(std::vector<std::shared_ptr<BRNode>>{});
    EXPECT_TRUE(capture.messages().empty());
    for (const BRSequencer* s : {&none, &empty}) {
        EXPECT_TRUE(s->tracks.empty());
        EXPECT_EQ(s->tempo(), 0);
        EXPECT_EQ(s->length(), 0);
        EXPECT_FALSE(s->isPlaying());
    }
}

// Format 1 at 96 ticks per beat: a tempo track and two note tracks, ending at 8 and 4 beats.
MIDIFileBytes songFile() {
    const MIDIFileBytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x00, 0xFF, 0x2F, 0x00};
    // Each event starts with its distance in ticks from the one before. The end marker's 0x85 0x20
    // is 5 * 128 + 32 = 672 ticks, 7 beats after the note-off at beat 1, hence beat 8.
    const MIDIFileBytes first = {0x00, 0x90, 60, 100,  // note on at 0
                                 0x30, 0xE0, 0, 64,    // pitch bend at 0.5
                                 0x00, 0xC0, 5,        // program change: not kept
                                 0x30, 0x80, 60, 0,    // note off at 1
                                 0x85, 0x20, 0xFF, 0x2F, 0x00};  // end at 8 beats
    const MIDIFileBytes second = {0x00, 0xB1, 7, 100,  // controller at 0
                                  0x81, 0x40, 0x91, 64, 90,  // note on at 2
                                  0x60, 0x81, 64, 0,         // note off at 3
                                  0x60, 0xFF, 0x2F, 0x00};   // end at 4
    return joined({midiHeader(1, 3, 96), midiTrack(tempo), midiTrack(first), midiTrack(second)});
}

TEST_F(BRSequencerTest, LoadsAFileTrackByTrackWithTheCommonLength) {
    const URL url = URL::fileURLWithPath(writeMIDIFile("sequence.mid", songFile()));

    BRSequencer three(std::vector<std::shared_ptr<BRNode>>{instrument(), instrument(), instrument()});
    // The third track has no counterpart in the file: its note must survive the load, but its
    // length must not.
    three.tracks[2]->setLength(16);
    three.tracks[2]->add(50, 100, 0, 1, 1);
    three.tracks[0]->add(51, 100, 0, 1, 1);  // cleared by the load
    three.load(url);
    EXPECT_TRUE(logged("Error: Track count less than file track count, ignoring 1 nodes"));
    // The tempo track takes no sequencer track, so the first note track lands on track 0. The
    // program change is missing from the result.
    EXPECT_EQ(statuses(*three.tracks[0]), (std::vector<std::uint8_t>{0x90, 0xE0, 0x80}));
    EXPECT_EQ(statuses(*three.tracks[1]), (std::vector<std::uint8_t>{0xB1, 0x91, 0x81}));
    // The note at beat 1 was cleared, and the file's note-ons and note-offs arrive as raw events,
    // so the note list stays empty.
    EXPECT_TRUE(three.tracks[0]->internalAU()->kernel().notes().empty());
    EXPECT_EQ(three.tracks[2]->internalAU()->kernel().notes().size(), 1u);
    const auto events = three.tracks[1]->internalAU()->kernel().events();
    EXPECT_EQ(events[1].beat, 2.0);
    EXPECT_EQ(events[1].data1, 64);
    // The shorter of the two file tracks, 4 beats, is applied to all three tracks, also to the one
    // that received nothing.
    for (const auto& t : three.tracks) EXPECT_EQ(t->length(), 4);

    capture.clear();
    BRSequencer one(instrument());
    one.load(url);
    EXPECT_TRUE(logged("Error: Track count and file track count do not match, dropped 1 tracks"));
    EXPECT_EQ(statuses(*one.tracks[0]), (std::vector<std::uint8_t>{0x90, 0xE0, 0x80}));
    // The dropped second track does not count towards the length, so this is 8 and not 4.
    EXPECT_EQ(one.length(), 8);
}

TEST_F(BRSequencerTest, EditingWhileAnotherThreadRendersIsSafe) {
    auto target = instrument();
    auto track = BRSequencerTrack::create(target);
    startEngine(target);
    const URL url = URL::fileURLWithPath(writeMIDIFile("edited.mid", songFile()));
    BRSequencer seq(std::vector<std::shared_ptr<BRNode>>{});
    // Shares the rendered track with a sequencer, so that `load` replaces its contents while the
    // other thread plays it.
    seq.tracks.push_back(track);
    track->setLength(0.5);
    track->play();

    std::atomic<bool> done{false};
    std::thread renderer([&] {
        // The thread has a buffer of its own; the fixture's buffer stays with the test thread.
        auto out = AVAudioPCMBuffer::create(BRManager::engine()->manualRenderingFormat(), kFrames);
        while (!done.load()) BRManager::engine()->renderOffline(256, *out);
    });
    // The divisors differ so that the edits meet in changing combinations. Every kind of edit
    // already happens at i = 0, where all the remainders are zero.
    for (int i = 0; i < 300; ++i) {
        track->add(static_cast<std::uint8_t>(40 + i % 40), 100, 0, (i % 16) / 32.0, 0.1);
        track->add(BRMIDIEvent{0xB0, 1, static_cast<std::uint8_t>(i % 128)}, (i % 8) / 16.0);
        if (i % 7 == 0) track->removeNote((i % 16) / 32.0);
        if (i % 11 == 0) track->setTempo(60 + i % 120);
        if (i % 13 == 0) track->seek((i % 5) / 10.0);
        if (i % 17 == 0) track->stopPlayingNotes();
        // Even multiples of 19 clear the target and odd ones restore it: 38 gives null, 57 gives
        // `target`. The last, 285, restores it.
        if (i % 19 == 0) track->setTarget(i % 38 ? target : nullptr);
        if (i % 50 == 0) seq.load(url);
        if (i % 60 == 0) track->clear();
    }
    done = true;
    // The thread must be finished before this one renders the same engine below.
    renderer.join();
    track->stop();
    render(2);
    // Stopping has to end the notes that were sounding, whatever the edits did to them before.
    EXPECT_EQ(track->internalAU()->kernel().playingNoteCount(), 0u);
}

}  // namespace
