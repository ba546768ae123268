/*
 * Checks the note map against small files built byte by byte. fileOf writes a real file and reads
 * it back, so the parser is part of each case, and notesOf turns the map's times back into beats.
 * The cases cover pairing, track choice, tempo and the observers, and the last one compares the
 * system's MIDI port counts before and after a map is built.
 */
#include "brindle/midi/midifile/BRMIDIFileTrackNoteMap.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/testing/MIDIFileBytes.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

namespace {
using Bytes = MIDIFileBytes;

// The header's track count is the number of bodies given, so header and chunks agree.
BRMIDIFile fileOf(std::uint16_t format, std::uint16_t division, std::initializer_list<Bytes> trackBodies) {
    Bytes bytes = midiHeader(format, static_cast<std::uint16_t>(trackBodies.size()), division);
    for (const auto& body : trackBodies) bytes = joined({bytes, midiTrack(body)});
    return BRMIDIFile(writeMIDIFile("map.mid", bytes));
}

struct Note {
    double start, end;
    std::int64_t number;
    bool operator==(const Note&) const = default;
};

std::vector<Note> notesOf(const BRMIDIFileTrackNoteMap& map) {
    std::vector<Note> notes;
    // The map divides beats by 480; multiplying by 480 lets the expected values be written in
    // beats.
    for (const auto& n : map.noteList()) notes.push_back({n.noteBeginningTime * 480, n.noteEndTime * 480, n.noteNum});
    return notes;
}
}  // namespace

TEST(BRMIDIFileTrackNoteMap, OneNoteInAnyDivision) {
    for (std::uint16_t division : {480, 96}) {
        SCOPED_TRACE(division);
        // One beat as a delta time: 480 needs two bytes, 83 60, as 3 * 128 + 96, while 96 fits in
        // the single byte 60.
        Bytes beat = division == 480 ? Bytes{0x83, 0x60} : Bytes{0x60};
        Bytes body = joined({{0x00, 0x90, 0x3C, 0x64}, beat, {0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});
        auto map = BRMIDIFileTrackNoteMap::create(fileOf(0, division, {body}), 0);
        auto list = map->noteList();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_DOUBLE_EQ(list[0].noteBeginningTime, 0);
        // The note lasts one beat in both divisions, so the result must not depend on the ticks.
        EXPECT_DOUBLE_EQ(list[0].noteEndTime, 1.0 / 480);
        EXPECT_DOUBLE_EQ(list[0].noteDuration, 1.0 / 480);
        EXPECT_EQ(map->loNote(), 60);
        EXPECT_EQ(map->hiNote(), 60);
        EXPECT_EQ(map->noteRange(), 1);
        EXPECT_DOUBLE_EQ(map->endOfTrack(), 1.0 / 480);
        EXPECT_DOUBLE_EQ(map->currentTempo(), 120);
    }
}

TEST(BRMIDIFileTrackNoteMap, PairsNotesPerChannelInClosingOrder) {
    // One beat is 0x60 ticks.
    Bytes body = {0x00, 0x90, 0x3C, 0x64,   // 60 on, beat 0 (lost: started again)
                  0x60, 0x90, 0x3C, 0x64,   // 60 on again, beat 1
                  0x00, 0x91, 0x40, 0x50,   // 64 on, channel 2, beat 1
                  0x00, 0x92, 0x30, 0x50,   // 48 on, left open
                  0x60, 0x81, 0x40, 0x00,   // 64 off, beat 2
                  0x60, 0x90, 0x3C, 0x00,   // 60 closed by velocity 0, beat 3
                  0x00, 0x81, 0x3C, 0x00,   // 60 off on channel 2: nothing open there
                  0x60, 0xFF, 0x2F, 0x00};  // end, beat 4
    auto map = BRMIDIFileTrackNoteMap::create(fileOf(0, 96, {body}), 0);
    // Note 64 closes at beat 2 and comes first, though both notes start at beat 1.
    EXPECT_EQ(notesOf(*map), (std::vector<Note>{{1, 2, 64}, {1, 3, 60}}));
    // Note 48 never closes, so it does not pull the lowest note down.
    EXPECT_EQ(map->loNote(), 60);
    EXPECT_EQ(map->hiNote(), 64);
    EXPECT_EQ(map->noteRange(), 5);
    EXPECT_DOUBLE_EQ(map->endOfTrack() * 480, 3);  // the end of the note closed last
}

TEST(BRMIDIFileTrackNoteMap, TrackChoiceAndTempo) {
    Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0x05, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // The delta 83 00 is 3 * 128 = 384 ticks, or 4 beats at 96 ticks per beat.
    Bytes empty = {0x00, 0xFF, 0x03, 0x01, 'a', 0x83, 0x00, 0xFF, 0x2F, 0x00};
    Bytes other = {0x00, 0xFF, 0x03, 0x01, 'b', 0x00, 0xFF, 0x2F, 0x00};
    auto file = fileOf(1, 96, {tempo, empty, other});
    struct Case {
        std::int64_t asked, chosen;
    };
    // The tempo track is not counted, which leaves two tracks: 5 is cut to 1 and -1 raised to 0.
    for (const Case& c : {Case{5, 1}, Case{-1, 0}, Case{1, 1}}) {
        auto map = BRMIDIFileTrackNoteMap::create(file, c.asked);
        EXPECT_EQ(map->trackNum(), c.chosen);
        EXPECT_EQ(map->midiTrack()->name(), c.chosen == 0 ? "a" : "b");
        // 07 05 00 is 460032 microseconds, about 130.43 beats per minute, and comes from the tempo
        // track whichever track was chosen.
        EXPECT_NEAR(map->currentTempo(), 60'000'000.0 / 460'032, 1e-9);
    }
    // A track without notes ends at its End of Track event.
    EXPECT_DOUBLE_EQ(BRMIDIFileTrackNoteMap::create(file, 0)->endOfTrack() * 480, 4);

    // In a format 0 file there is no separate tempo track, so this tempo is read from the chosen
    // track itself.
    Bytes zeroTempo = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_DOUBLE_EQ(BRMIDIFileTrackNoteMap::create(fileOf(0, 96, {zeroTempo}), 0)->currentTempo(), 120);

    OSLogCapture capture;
    // A format 1 file with nothing but its tempo track has no track left to show.
    auto none = BRMIDIFileTrackNoteMap::create(fileOf(1, 96, {tempo}), 0);
    EXPECT_TRUE(logged(capture, "No Tracks in the MIDI File"));
    EXPECT_FALSE(none->midiTrack());
    EXPECT_FALSE(none->trackNum());
    EXPECT_TRUE(none->noteList().empty());
    // Both note bounds are 0 without notes, so the range is 0 - 0 + 1.
    EXPECT_EQ(none->noteRange(), 1);
    EXPECT_EQ(none->endOfTrack(), 0);
}

using BRMIDIFileTrackNoteMapPorts = MIDIServerFixture;

TEST_F(BRMIDIFileTrackNoteMapPorts, BuildingAMapTouchesNoMIDIPorts) {
    // Counted before the map is built, as other programs may already have ports open.
    const auto sources = MIDIGetNumberOfSources();
    const auto destinations = MIDIGetNumberOfDestinations();
    auto map = BRMIDIFileTrackNoteMap::create(fileOf(0, 96, {{0x00, 0xFF, 0x2F, 0x00}}), 0);
    EXPECT_EQ(MIDIGetNumberOfSources(), sources);
    EXPECT_EQ(MIDIGetNumberOfDestinations(), destinations);
    EXPECT_EQ(map->tempoListener()->observerCount(), 2u);  // its clock listener and the map
}
