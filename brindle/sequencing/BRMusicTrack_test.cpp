/*
 * Drives BRMusicTrack through its own writers, and in places through the system's MusicTrack
 * calls, then reads the track back and compares it with expected events byte for byte. The small
 * builders below lay out payloads by hand, so a change in the stored bytes shows up even where the
 * note-level view still looks right. Log capture covers the paths that answer with a message
 * instead of a result. New tracks start with a name event, which is why it appears in many of the
 * expected lists and why some tests clear the meta events first.
 */
#include "brindle/sequencing/BRMusicTrack.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "brindle/sequencing/BRAppleSequencer.hpp"
#include "brindle/sequencing/testing/SequencingTesting.hpp"

using namespace sequencingtesting;

namespace {
using Bytes = std::vector<std::uint8_t>;

// Owns a copy of the payload, so events compare by content and a snapshot stays usable after the
// track is changed.
struct Event {
    double time;
    MusicEventType type;
    Bytes data;
    bool operator==(const Event&) const = default;
};

// A missing track and an empty one both give an empty list here. The order is the track's own,
// which the comparisons check too.
std::vector<Event> eventsOf(BRMusicTrack& track) {
    std::vector<Event> out;
    for (const auto& e : track.eventData().value_or(std::vector<AppleMIDIEvent>{}))
        out.push_back({e.time, e.type, Bytes(e.data, e.data + e.dataSize)});
    return out;
}

// Byte 0 is the meta type, bytes 4 to 7 the length in the host's byte order, and the text follows
// from byte 8. For "W" that makes 9 bytes; the three after the type stay zero.
Event nameEvent(const std::string& name) {
    Bytes data(8 + name.size());
    data[0] = 3;
    const auto n = static_cast<std::uint32_t>(name.size());
    std::memcpy(data.data() + 4, &n, 4);
    std::memcpy(data.data() + 8, name.data(), name.size());
    return {0, kMusicEventType_Meta, data};
}

// Follows MIDINoteMessage: byte 3, the release velocity, stays zero and the duration fills bytes 4
// to 7 as a 32-bit float.
Event noteEvent(double time, std::uint8_t channel, std::uint8_t note, std::uint8_t velocity, float duration) {
    Bytes data(8);
    data[0] = channel;
    data[1] = note;
    data[2] = velocity;
    std::memcpy(data.data() + 4, &duration, 4);
    return {time, kMusicEventType_MIDINoteMessage, data};
}

// Callers pass the status and two data bytes; the zero added is the reserved fourth byte of
// MIDIChannelMessage, without which the sizes would differ.
Event channelEvent(double time, Bytes bytes) {
    bytes.push_back(0);
    return {time, kMusicEventType_MIDIChannelMessage, bytes};
}

BRDuration beats(double b) { return BRDuration(b); }
}  // namespace

TEST(BRMusicTrack, WritersMaskChannelsButNotNotes) {
    BRMusicTrack track("W");
    // 16383 is the largest 14-bit value and splits into 0x7F, 0x7F. The 16384 after it is one too
    // many: its low 14 bits are zero, so 0x00, 0x00 is expected.
    track.addPitchBend(16383, beats(0.5), 0);
    track.addPitchBend(16384, beats(0.75), 0);
    // The centre is 8192, which splits into a low part of 0x00 and a high part of 0x40.
    track.resetPitchBend(beats(2), 3);
    track.addController(7, 100, beats(0), 17);
    track.addAftertouch(60, 40, beats(1), 2);
    track.addChannelAftertouch(90, beats(1.5), 18);
    track.add(60, 100, beats(0), beats(1), 17);
    track.addSysEx({0xF0, 0x43, 0x10, 0xF7}, beats(3));
    // A raw data event starts with its length as four bytes, here 4 in little-endian order,
    // followed by the SysEx bytes themselves.
    Bytes raw = {4, 0, 0, 0, 0xF0, 0x43, 0x10, 0xF7};
    // Events come back by time, not in call order; the three at time 0 keep the order they were
    // written in. Channel 17 is 0x11, so the controller gets status 0xB1, while the note keeps 17
    // as it is.
    EXPECT_EQ(eventsOf(track), (std::vector<Event>{nameEvent("W"),
                                                   channelEvent(0, {0xB1, 7, 100}),
                                                   noteEvent(0, 17, 60, 100, 1),
                                                   channelEvent(0.5, {0xE0, 0x7F, 0x7F}),
                                                   channelEvent(0.75, {0xE0, 0x00, 0x00}),
                                                   channelEvent(1, {0xA2, 60, 40}),
                                                   channelEvent(1.5, {0xD2, 90, 0}),
                                                   channelEvent(2, {0xE3, 0x00, 0x40}),
                                                   {3, kMusicEventType_MIDIRawData, raw}}));
    const auto notes = track.getMIDINoteData();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], (BRMIDINoteData{60, 100, 17, beats(1), beats(0)}));
    EXPECT_EQ(notes[0].position.tempo, 60);
}

TEST(BRMusicTrack, SetLengthShortensNotesThatRunPastIt) {
    BRMusicTrack track("L");
    track.add(60, 100, beats(3), beats(4));
    track.add(62, 100, beats(1), beats(3));  // ends exactly at the new length
    track.add(64, 100, beats(0), beats(0.5));
    track.addController(1, 2, beats(2));
    // The note at 3 lasting 4 would end at 7, so it is cut to 1 and ends at 4. The one at 1
    // lasting 3 ends at 4 already and keeps its duration.
    track.setLength(beats(4));
    EXPECT_EQ(track.length(), 4);
    auto notes = track.getMIDINoteData();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], (BRMIDINoteData{64, 100, 0, beats(0.5), beats(0)}));
    EXPECT_EQ(notes[1], (BRMIDINoteData{62, 100, 0, beats(3), beats(1)}));
    EXPECT_EQ(notes[2], (BRMIDINoteData{60, 100, 0, beats(1), beats(3)}));
    // Every event below the length comes back, the name event among them.
    EXPECT_EQ(track.getRawEventData(kMusicEventType_Meta)->size(), 1u);
    EXPECT_EQ(track.getRawEventData(kMusicEventType_MIDIChannelMessage)->size(), 1u);

    BRMusicTrack empty("E");
    // The name event has to go first, or the track would not count as empty. The length must then
    // hold without any event to carry it.
    empty.clearMetaEvents();
    ASSERT_TRUE(empty.isEmpty());
    empty.setLength(beats(7));
    EXPECT_EQ(empty.length(), 7);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(BRMusicTrack, EmptinessAndClearing) {
    BRMusicTrack track("Unnamed");
    EXPECT_FALSE(track.isEmpty());  // its name event
    EXPECT_TRUE(track.isNotEmpty());
    EXPECT_TRUE(track.noteData().has_value());
    EXPECT_TRUE(track.noteData()->empty());
    track.clearMetaEvents();
    EXPECT_TRUE(track.isEmpty());

    // The channel also spreads the notes in time: pairs start at 0, 0.5 and 1.5 beats, which the
    // range clearing further down depends on.
    for (std::uint8_t channel : {0, 5, 15}) {
        track.add(60, 100, beats(channel * 0.1), beats(1), channel);
        track.add(61, 100, beats(channel * 0.1), beats(1), channel);
    }
    // Controller number 60 equals the note number cleared next, so its survival shows that
    // clearNote looks at note events alone.
    track.addController(60, 1, beats(0));
    track.addSysEx({0xF0, 0xF7}, beats(0));
    track.clearNote(60);
    auto notes = track.getMIDINoteData();
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& n : notes) EXPECT_EQ(n.noteNumber, 61);
    EXPECT_EQ(track.getRawEventData(kMusicEventType_MIDIChannelMessage)->size(), 1u);
    track.clearSysExEvents();
    EXPECT_EQ(track.getRawEventData(kMusicEventType_MIDIRawData)->size(), 0u);

    track.clearRange(beats(0), beats(0.2));  // the notes at 0 and 0.1 ... and the controller
    // Of the notes at 0, 0.5 and 1.5 only the first starts inside the range.
    EXPECT_EQ(track.getMIDINoteData().size(), 2u);
    EXPECT_EQ(track.getRawEventData(kMusicEventType_MIDIChannelMessage)->size(), 0u);

    // Replacing with nothing clears up to the length and adds nothing.
    track.replaceMIDINoteData({});
    EXPECT_TRUE(track.isEmpty());
    // Listed with the later note first, so reading back in swapped order shows that the track
    // sorts by position.
    const std::vector<BRMIDINoteData> fresh = {{40, 50, 1, beats(2), beats(0.5)}, {41, 51, 2, beats(1), beats(0)}};
    track.replaceMIDINoteData(fresh);
    EXPECT_EQ(track.getMIDINoteData(), (std::vector<BRMIDINoteData>{fresh[1], fresh[0]}));

    // clear(): meta events everywhere, the rest below the length.
    track.addController(1, 1, beats(10));
    // Pulls the length below the controller at 10 without removing it; that event then lies
    // outside what clear() reaches.
    track.setLengthSoft(beats(5));
    track.clear();
    EXPECT_EQ(eventsOf(track), (std::vector<Event>{channelEvent(10, {0xB0, 1, 1})}));
}

TEST(BRMusicTrack, CopyingAndResettingToTheInitTrack) {
    // The system tracks made below live in this sequencer's sequence, so it has to stay alive for
    // the whole test.
    BRAppleSequencer host;
    MusicTrack system = nullptr;
    ASSERT_EQ(MusicSequenceNewTrack(host.sequence(), &system), noErr);
    MIDINoteMessage first{0, 48, 90, 0, 2};
    MusicTrackNewMIDINoteEvent(system, 1, &first);
    BRMusicTrack track(system, "Piano");
    // Taken after the wrapper has written its name event, so the state that resetToInit must
    // restore includes "Piano".
    const auto atStart = eventsOf(track);
    EXPECT_EQ(atStart, (std::vector<Event>{nameEvent("Piano"), noteEvent(1, 0, 48, 90, 2)}));
    // The single note starts at 1 and lasts 2, so the initial length is 3.
    EXPECT_EQ(track.initLength(), 3);

    // One added note lies within the initial length and the other, ending at 6.5, runs past it;
    // the reset must drop both.
    track.add(50, 100, beats(0.5), beats(1));
    track.add(52, 100, beats(2.5), beats(4));
    track.resetToInit();
    EXPECT_EQ(eventsOf(track), atStart);

    auto copy = track.copyOf();
    EXPECT_EQ(copy->name(), "Unnamed");
    EXPECT_NE(copy->internalMusicTrack(), track.internalMusicTrack());
    // The copy writes its own name event before the copied ones arrive, so both names are in the
    // track, while name() still answers "Unnamed".
    EXPECT_EQ(eventsOf(*copy), (std::vector<Event>{nameEvent("Unnamed"), nameEvent("Piano"), noteEvent(1, 0, 48, 90, 2)}));

    BRMusicTrack other("Other");
    track.copyAndMergeTo(other);
    // Merging keeps what the target already held: "Other" stays and the source's events join it.
    EXPECT_EQ(eventsOf(other), (std::vector<Event>{nameEvent("Other"), nameEvent("Piano"), noteEvent(1, 0, 48, 90, 2)}));

    // Without a name the wrapper writes no name event.
    MusicTrack bare = nullptr;
    ASSERT_EQ(MusicSequenceNewTrack(host.sequence(), &bare), noErr);
    BRMusicTrack unnamed(bare, host.sequence() ? std::make_shared<BRAppleSequencer>() : nullptr);
    EXPECT_EQ(unnamed.name(), "Unnamed");
    EXPECT_TRUE(unnamed.isEmpty());
}

TEST(BRMusicTrack, WithoutASystemTrackEveryOperationLogsAndAnswersNeutrally) {
    OSLogCapture capture;
    BRMusicTrack track(nullptr, "Ghost");
    EXPECT_EQ(countLogged(capture, "Unable to name Track"), 1);
    capture.clear();
    EXPECT_TRUE(track.isEmpty());
    track.add(60, 100, beats(0), beats(1));
    track.addController(1, 2, beats(0));
    track.addSysEx({0xF0, 0xF7}, beats(0));
    track.clearNote(60);
    track.clearMetaEvents();
    track.setLength(beats(2));
    track.clearRange(beats(0), beats(1));
    // Eight calls were made since the log was cleared, isEmpty among them, and eight messages are
    // expected.
    EXPECT_EQ(countLogged(capture, "internalMusicTrack does not exist"), 8);
    EXPECT_EQ(track.length(), 0);
    EXPECT_TRUE(track.getMIDINoteData().empty());
    EXPECT_EQ(countLogged(capture, "Unable to create iterator"), 1);
    EXPECT_FALSE(track.eventData().has_value());
    EXPECT_TRUE(track.programChangeEvents().empty());
    // eventData and programChangeEvents account for one message each.
    EXPECT_EQ(countLogged(capture, "debug failed - track doesn't exist"), 2);
    auto copy = track.copyOf();
    EXPECT_TRUE(copy->getMIDINoteData().empty());
}

TEST(BRMusicTrack, DebugLinesAndProgramChanges) {
    OSLogCapture capture;
    BRMusicTrack track("Unnamed");
    track.addController(7, 100, beats(1), 1);
    track.add(60, 100, beats(2), beats(0.5), 0);
    // Written through the system call with status 0xC9, a program change on channel 9. It is added
    // after the controller and the note but lies at time 0, so it is listed before them.
    MIDIChannelMessage program{0xC9, 5, 0, 0};
    MusicTrackNewMIDIChannelEvent(track.internalMusicTrack(), 0, &program);
    // The upper half 0xF has no name in statusName, so debug leaves the event out and goes on to
    // the end.
    MIDIChannelMessage other{0xF0, 1, 2, 0};  // no line
    MusicTrackNewMIDIChannelEvent(track.internalMusicTrack(), 3, &other);
    // A tempo event has no case of its own in debugLine and gets the general line with just its
    // time.
    MusicTrackNewExtendedTempoEvent(track.internalMusicTrack(), 2.5, 99);
    capture.clear();
    track.debug();
    EXPECT_EQ(loggedTexts(capture), (std::vector<std::string>{
                                        "MIDI Meta @ 0.0 - size: 7 - type: 3 - data: 85",
                                        "MIDI Program Change @ 0.0 - program: 5 - channel: 9",
                                        "MIDI Channel Message @ 1.0 - data1: 7 - data2: 100 - status: controllerChange",
                                        "MIDI Note @: 2.0 - note: 60 - velocity: 100 - duration: 0.5 - channel: 0",
                                        "MIDI Event @ 2.5",
                                    }));
    // The controller and the 0xF0 message are channel messages too; only the upper half of the
    // status sets the program change apart.
    const auto changes = track.programChangeEvents();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].time, 0);
    EXPECT_EQ(changes[0].channel, 9);
    EXPECT_EQ(changes[0].number, 5);
    EXPECT_EQ(track.noteData()->size(), 1u);
}
