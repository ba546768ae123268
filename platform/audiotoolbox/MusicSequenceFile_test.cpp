/*
 * Loads small MIDI files built byte by byte into a sequence and checks the events that come out,
 * field by field. Each test gets a fresh sequence from the fixture class, and the helpers read
 * tracks back through the public iterator calls into plain copies. One test exports a sequence
 * built by hand and loads the result into a second one, so reader and writer are checked against
 * each other. Another feeds cut, flipped and malformed files and requires that a failed load
 * leaves the sequence as it was. The last goes through a file on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audiotoolbox/MusicSequence.hpp"
#include "platform/testing/StandardMIDIFileBytes.hpp"

namespace {
using smftesting::Bytes;
using smftesting::smf;

// A format-1 file at 96 ticks per quarter: a tempo track (100 BPM, 3/4 at 0, 140 BPM at beat 4)
// and one track with running status, a note-on of velocity 0 as its off, a controller, a system
// exclusive message and a name.
Bytes fixture() {
    // Holds no channel messages, so the loader makes this chunk the tempo track. The delta 83 00
    // is 3 * 128 + 0 = 384 ticks, which at 96 per quarter is beat 4.
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,        // 600000 us = 100 BPM
                         0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,  // 3/4
                         0x83, 0x00, 0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B,  // at 384 ticks: 428571 us
                         0x00, 0xFF, 0x2F, 0x00};
    // The status 0x91 carries over the next two messages, which hold data bytes only, until 0xB1
    // replaces it. The last delta, 81 40, is 128 + 64 = 192 ticks, so the track ends at 96 + 192 =
    // 288.
    const Bytes notes = {0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd',
                         0x00, 0x91, 0x3C, 0x64,        // note 60 on channel 1
                         0x30, 0x40, 0x50,              // running status: note 64 at 48 ticks
                         0x30, 0x3C, 0x00,              // note 60 off (velocity 0) at 96
                         0x00, 0xB1, 0x07, 0x40,        // controller 7 at 96
                         0x00, 0x81, 0x40, 0x21,        // note 64 off, release 33, at 96
                         0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7,
                         0x81, 0x40, 0xFF, 0x2F, 0x00};  // end at 288 ticks = 3 beats
    return smf(1, 96, {tempo, notes});
}

struct Seen {
    double time;
    MusicEventType type;
    Bytes data;
};

// Walks the track from its first event. Payloads are copied, because the iterator's pointers hold
// only until the track is next changed.
std::vector<Seen> eventsOf(MusicTrack track) {
    std::vector<Seen> out;
    MusicEventIterator it = nullptr;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that has a result.
    EXPECT_EQ(NewMusicEventIterator(track, &it), noErr);
    bool has = false;
    while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
        Seen s{};
        const void* data = nullptr;
        UInt32 size = 0;
        MusicEventIteratorGetEventInfo(it, &s.time, &s.type, &data, &size);
        s.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        out.push_back(s);
        MusicEventIteratorNextEvent(it);
    }
    DisposeMusicEventIterator(it);
    return out;
}

// Reads 8 bytes from the payload, so the event must be a note.
MIDINoteMessage noteIn(const Seen& s) {
    MIDINoteMessage n{};
    std::memcpy(&n, s.data.data(), sizeof n);
    return n;
}

double tempoIn(const Seen& s) {
    double bpm = 0;
    std::memcpy(&bpm, s.data.data(), sizeof bpm);
    return bpm;
}

MusicTrack trackAt(MusicSequence sequence, UInt32 index) {
    MusicTrack track = nullptr;
    EXPECT_EQ(MusicSequenceGetIndTrack(sequence, index, &track), noErr);
    return track;
}

MusicTrack tempoOf(MusicSequence sequence) {
    MusicTrack track = nullptr;
    EXPECT_EQ(MusicSequenceGetTempoTrack(sequence, &track), noErr);
    return track;
}

// An ASSERT that fails in SetUp keeps the test body from running. TearDown disposes whatever
// `sequence` holds at that moment, so a test may replace the handle.
class MusicSequenceFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(NewMusicSequence(&sequence), noErr); }
    void TearDown() override { DisposeMusicSequence(sequence); }
    MusicSequence sequence = nullptr;
};
}  // namespace

TEST_F(MusicSequenceFileTest, LoadsAFileAt96TicksPerQuarter) {
    ASSERT_EQ(MusicSequenceFileLoadData(sequence, fixture(), kMusicSequenceFile_MIDIType, 0), noErr);
    UInt32 count = 0;
    MusicSequenceGetTrackCount(sequence, &count);
    // The file has two chunks, but the tempo track is not counted among the sequence's tracks.
    ASSERT_EQ(count, 1u);

    auto tempo = eventsOf(tempoOf(sequence));
    // Two tempos and one time signature; the end-of-track event is not stored.
    ASSERT_EQ(tempo.size(), 3u);
    EXPECT_EQ(tempo[0].type, kMusicEventType_ExtendedTempo);
    EXPECT_DOUBLE_EQ(tempoIn(tempo[0]), 100);
    EXPECT_EQ(tempo[1].type, kMusicEventType_Meta);
    EXPECT_EQ(tempo[1].data[0], 0x58);
    // The first 8 bytes are the meta event's header, and the data follows.
    EXPECT_EQ(Bytes(tempo[1].data.begin() + 8, tempo[1].data.end()), (Bytes{3, 2, 0x18, 8}));
    EXPECT_EQ(tempo[2].time, 4);
    // 60e6 / 428571 is about 140.00014, because the file holds whole microseconds only.
    EXPECT_NEAR(tempoIn(tempo[2]), 140, 1e-3);

    auto events = eventsOf(trackAt(sequence, 0));
    // The name, two notes, the controller and the system exclusive message. The two note-offs
    // became durations and have no events of their own.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, kMusicEventType_Meta);
    EXPECT_EQ(std::string(events[0].data.begin() + 8, events[0].data.end()), "Lead");
    struct NoteCase {
        std::size_t index;
        double time;
        int channel, note, velocity, release;
        float duration;
    };
    // Times and durations such as 48 / 96 = 0.5 are exact in binary, so they are compared for
    // equality. Note 60 ended with a velocity-0 note-on and has release 0; note 64 ended with a
    // real note-off and keeps its 33.
    for (auto c : {NoteCase{1, 0, 1, 60, 100, 0, 1.0f}, NoteCase{2, 0.5, 1, 64, 80, 33, 0.5f}}) {
        ASSERT_EQ(events[c.index].type, kMusicEventType_MIDINoteMessage);
        auto n = noteIn(events[c.index]);
        EXPECT_EQ(events[c.index].time, c.time);
        EXPECT_EQ(n.channel, c.channel);
        EXPECT_EQ(n.note, c.note);
        EXPECT_EQ(n.velocity, c.velocity);
        EXPECT_EQ(n.releaseVelocity, c.release);
        EXPECT_EQ(n.duration, c.duration);
    }
    EXPECT_EQ(events[3].type, kMusicEventType_MIDIChannelMessage);
    EXPECT_EQ(events[3].time, 1);
    EXPECT_EQ(Bytes(events[3].data.begin(), events[3].data.begin() + 3), (Bytes{0xB1, 7, 0x40}));
    EXPECT_EQ(events[4].type, kMusicEventType_MIDIRawData);
    // Skips the 4-byte length. The leading F0 is outside the length in the file and is put back by
    // the loader.
    EXPECT_EQ(Bytes(events[4].data.begin() + 4, events[4].data.end()), (Bytes{0xF0, 0x43, 0x12, 0xF7}));

    MusicTimeStamp length = 0;
    UInt32 size = sizeof length;
    MusicTrackGetProperty(trackAt(sequence, 0), kSequenceTrackProperty_TrackLength, &length, &size);
    // 288 / 96 = 3 beats: the length comes from the end-of-track event, two beats after the last
    // stored event.
    EXPECT_EQ(length, 3);
    std::int16_t resolution = 0;
    size = sizeof resolution;
    MusicTrackGetProperty(tempoOf(sequence), kSequenceTrackProperty_TimeResolution, &resolution, &size);
    EXPECT_EQ(resolution, 96);
}

TEST_F(MusicSequenceFileTest, ExportReadsBackToTheTick) {
    MusicTrack tempo = tempoOf(sequence);
    MusicTrackNewExtendedTempoEvent(tempo, 0, 90);
    MusicTrackNewExtendedTempoEvent(tempo, 2.5, 150);
    // A MIDIMetaEvent spelled out as bytes: type 0x58, three unused, the length 4 in little-endian
    // order, then 6/8 time as 6 and the power of two 3.
    std::uint8_t signature[12] = {0x58, 0, 0, 0, 4, 0, 0, 0, 6, 3, 24, 8};
    MusicTrackNewMetaEvent(tempo, 0, reinterpret_cast<const MIDIMetaEvent*>(signature));
    MusicTrack a = nullptr, b = nullptr;
    MusicSequenceNewTrack(sequence, &a);
    MusicSequenceNewTrack(sequence, &b);
    // Same key back to back, overlapping keys, a note of no length and one on channel 17 (kept
    // in the track, written on channel 1).
    const std::vector<std::pair<double, MIDINoteMessage>> notes = {
        {0, {0, 60, 100, 0, 1}},       {1, {0, 60, 90, 20, 0.5f}}, {1, {3, 62, 70, 0, 2.25f}},
        {1.5, {0, 64, 1, 0, 0}},       {3.75, {9, 36, 127, 0, 1.0f / 480}}, {0.125, {17, 50, 60, 0, 1}}};
    // Added out of time order: the last note, at 0.125, belongs second in the track. Times and
    // lengths fall on whole ticks at 480, as 0.125 * 480 = 60 and 1/480 is one tick, so the export
    // loses nothing to rounding.
    for (const auto& [time, note] : notes) MusicTrackNewMIDINoteEvent(a, time, &note);
    MIDIChannelMessage program{0xC9, 5, 0, 0};
    MusicTrackNewMIDIChannelEvent(b, 0.5, &program);
    MIDIChannelMessage bend{0xE2, 0, 0x40, 0};
    MusicTrackNewMIDIChannelEvent(b, 2, &bend);
    // The length 4 in little-endian order, then the message with its F0 and F7.
    std::uint8_t raw[8] = {4, 0, 0, 0, 0xF0, 0x7E, 0x01, 0xF7};
    MusicTrackNewMIDIRawDataEvent(b, 1, reinterpret_cast<const MIDIRawData*>(raw));

    Bytes data;
    ASSERT_EQ(MusicSequenceFileCreateData(sequence, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_EraseFile,
                                          480, &data),
              noErr);
    ASSERT_GE(data.size(), 14u);
    // Format 1, three chunks (the tempo track and two others), and 0x01E0 = 480 ticks per quarter.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 14), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xE0}));

    // A second sequence, so that what is read back comes from the exported bytes alone.
    MusicSequence back = nullptr;
    ASSERT_EQ(NewMusicSequence(&back), noErr);
    ASSERT_EQ(MusicSequenceFileLoadData(back, data, kMusicSequenceFile_MIDIType, 0), noErr);
    UInt32 count = 0;
    MusicSequenceGetTrackCount(back, &count);
    ASSERT_EQ(count, 2u);

    auto readNotes = eventsOf(trackAt(back, 0));
    ASSERT_EQ(readNotes.size(), notes.size());
    // Read back in time order, equal times in the order written.
    const std::vector<std::size_t> order = {0, 5, 1, 2, 3, 4};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [time, want] = notes[order[i]];
        auto got = noteIn(readNotes[i]);
        EXPECT_EQ(readNotes[i].time, time) << i;
        EXPECT_EQ(got.note, want.note) << i;
        EXPECT_EQ(got.velocity, want.velocity) << i;
        // Channel 17 comes back as 17 & 0x0F = 1.
        EXPECT_EQ(got.channel, want.channel & 0x0F) << i;
        EXPECT_EQ(got.releaseVelocity, want.releaseVelocity) << i;
        // Worked out again from ticks on loading, so it is compared within float precision. The
        // note of no length must come back as 0, which needs its off written after its on at the
        // same tick.
        EXPECT_FLOAT_EQ(got.duration, want.duration) << i;
    }
    auto others = eventsOf(trackAt(back, 1));
    // In time order, with the raw message at beat 1 ahead of the pitch bend at beat 2 that was
    // added before it.
    ASSERT_EQ(others.size(), 3u);
    EXPECT_EQ(others[0].time, 0.5);
    EXPECT_EQ(Bytes(others[0].data.begin(), others[0].data.begin() + 2), (Bytes{0xC9, 5}));
    EXPECT_EQ(others[1].time, 1);
    EXPECT_EQ(Bytes(others[1].data.begin() + 4, others[1].data.end()), (Bytes{0xF0, 0x7E, 0x01, 0xF7}));
    EXPECT_EQ(Bytes(others[2].data.begin(), others[2].data.begin() + 3), (Bytes{0xE2, 0, 0x40}));

    auto tempoBack = eventsOf(tempoOf(back));
    ASSERT_EQ(tempoBack.size(), 3u);
    // 90 BPM is written as 666667 microseconds and returns as about 89.99996. 150 BPM is exactly
    // 400000.
    EXPECT_NEAR(tempoIn(tempoBack[0]), 90, 1e-4);
    // The tempo and the signature are both at time 0 and keep the order in which they were added.
    EXPECT_EQ(tempoBack[1].data[0], 0x58);
    EXPECT_EQ(Bytes(tempoBack[1].data.begin() + 8, tempoBack[1].data.end()), (Bytes{6, 3, 24, 8}));
    EXPECT_EQ(tempoBack[2].time, 2.5);
    EXPECT_NEAR(tempoIn(tempoBack[2]), 150, 1e-4);
    DisposeMusicSequence(back);
}

TEST_F(MusicSequenceFileTest, DamagedFilesAreErrorsAndChangeNothing) {
    const Bytes good = fixture();
    MusicTrack kept = nullptr;
    MusicSequenceNewTrack(sequence, &kept);
    MIDIChannelMessage message{0xB0, 1, 2, 0};
    MusicTrackNewMIDIChannelEvent(kept, 0, &message);
    // Captures by reference, so it follows `sequence` and `kept` when the flip loop below replaces
    // them. It wants the one track made above with its single event, and a tempo track still
    // empty.
    auto unchanged = [&] {
        UInt32 count = 0;
        MusicSequenceGetTrackCount(sequence, &count);
        return count == 1 && eventsOf(tempoOf(sequence)).empty() && eventsOf(kept).size() == 1;
    };
    // Covers every shorter length, the empty file included. Each cut leaves the header or a chunk
    // incomplete, so no part may load.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        Bytes part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(MusicSequenceFileLoadData(sequence, part, 0, 0), noErr) << "cut at " << cut;
        ASSERT_TRUE(unchanged()) << "cut at " << cut;
    }
    // Every byte flipped: an error that changed nothing, or a file that still reads.
    for (std::size_t at = 0; at < good.size(); ++at) {
        Bytes bad = good;
        // Inverts all eight bits of one byte, which damages statuses, lengths, deltas and data in
        // turn.
        bad[at] ^= 0xFF;
        if (MusicSequenceFileLoadData(sequence, bad, 0, 0) != noErr) {
            ASSERT_TRUE(unchanged()) << "flip at " << at;
        } else {
            // A load that succeeded has added tracks and tempo events, so the starting state is
            // built anew; otherwise unchanged() would fail at the next flip that is refused.
            DisposeMusicSequence(sequence);
            NewMusicSequence(&sequence);
            MusicSequenceNewTrack(sequence, &kept);
            MusicTrackNewMIDIChannelEvent(kept, 0, &message);
        }
    }

    struct Case {
        const char* what;
        Bytes file;
    };
    // The shortest valid track body, so in the header cases below only the header can cause the
    // error.
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    // 0xE728 has its top bit set, which marks a time code division. The five-byte delta fails
    // because its fourth byte still asks for another.
    for (const auto& c : {Case{"format 2", smf(2, 96, {end})}, Case{"time code division", smf(0, 0xE728, {end})},
                          Case{"division 0", smf(0, 0, {end})},
                          Case{"data byte with its top bit", smf(0, 96, {{0x00, 0x90, 0x3C, 0x80, 0x00, 0xFF, 0x2F, 0x00}})},
                          Case{"running status without status", smf(0, 96, {{0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}})},
                          Case{"five-byte delta", smf(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00}})},
                          Case{"meta longer than its chunk", smf(0, 96, {{0x00, 0xFF, 0x01, 0x10, 'a'}})},
                          Case{"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}}}) {
        EXPECT_NE(MusicSequenceFileLoadData(sequence, c.file, 0, 0), noErr) << c.what;
        EXPECT_TRUE(unchanged()) << c.what;
    }
    EXPECT_EQ(MusicSequenceFileLoad(sequence, URL::fileURLWithPath("/nonexistent/file.mid"), 0, 0), -43);
}

TEST_F(MusicSequenceFileTest, LoadsFromAFile) {
    const std::string path = ::testing::TempDir() + "/music-sequence-fixture.mid";
    {
        const Bytes bytes = fixture();
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before the load opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(MusicSequenceFileLoad(sequence, URL::fileURLWithPath(path), kMusicSequenceFile_MIDIType, 0), noErr);
    // The same five events as when the fixture is loaded from memory.
    EXPECT_EQ(eventsOf(trackAt(sequence, 0)).size(), 5u);
    std::remove(path.c_str());
}
