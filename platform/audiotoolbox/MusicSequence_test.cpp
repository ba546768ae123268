/*
 * Drives the music sequence calls through their public functions and checks the results by reading
 * them back. The fixture gives each test a new sequence holding one empty track, and disposes the
 * sequence afterwards unless the test has set the handle to null. Events go in through the track
 * calls and come out through contents(), which walks an iterator and reduces each event to a time
 * and a signed number, so a whole track compares against one literal list. The tests cover
 * ordering, iterator movement, range edits, tempo conversion, properties, stale handles and the
 * printed dump.
 */
#include "platform/audiotoolbox/MusicSequence.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/OSLog.hpp"

namespace {
// 0xB0 is the control change status on the first MIDI channel. The controller number sits in the
// first data byte, which is the one contents() reads.
MIDIChannelMessage controller(std::uint8_t number) { return {0xB0, number, 0, 0}; }

// (time, controller number) of every event, in track order; a note shows as -note.
std::vector<std::pair<double, int>> contents(MusicTrack track) {
    std::vector<std::pair<double, int>> out;
    MusicEventIterator it = nullptr;
    // EXPECT is used here because ASSERT returns without a value, which compiles only in a void
    // function.
    EXPECT_EQ(NewMusicEventIterator(track, &it), noErr);
    bool has = false;
    // An error ends the walk as well as a false answer, so a handle that fails cannot keep the
    // loop running.
    while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
        MusicTimeStamp time = 0;
        MusicEventType type = 0;
        const void* data = nullptr;
        UInt32 size = 0;
        MusicEventIteratorGetEventInfo(it, &time, &type, &data, &size);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Byte 1 is the note number in a note payload and the first data byte in a channel
        // message, so one index serves both. The byte is promoted to int before the minus, so note
        // 60 comes out as -60.
        out.emplace_back(time, type == kMusicEventType_MIDINoteMessage ? -bytes[1] : bytes[1]);
        MusicEventIteratorNextEvent(it);
    }
    DisposeMusicEventIterator(it);
    return out;
}

double lengthOf(MusicTrack track) {
    MusicTimeStamp length = 0;
    UInt32 size = sizeof length;
    EXPECT_EQ(MusicTrackGetProperty(track, kSequenceTrackProperty_TrackLength, &length, &size), noErr);
    return length;
}

class MusicSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(NewMusicSequence(&sequence), noErr);
        ASSERT_EQ(MusicSequenceNewTrack(sequence, &track), noErr);
    }
    void TearDown() override {
        // A test that disposes the sequence itself must null the handle, or it would be disposed a
        // second time here.
        if (sequence) DisposeMusicSequence(sequence);
    }
    // A failed ASSERT in here leaves only this helper; the calling test carries on and is still
    // reported as failed.
    void add(double time, std::uint8_t number) {
        auto message = controller(number);
        ASSERT_EQ(MusicTrackNewMIDIChannelEvent(track, time, &message), noErr);
    }
    MusicSequence sequence = nullptr;
    MusicTrack track = nullptr;
};
}  // namespace

// Controllers 1 and 3 both land on beat 2, and 2 and 5 on beat 1. Each pair must come back in the
// order it was added, even though other times were inserted in between.
TEST_F(MusicSequenceTest, EventsKeepTimeOrderAndEqualTimesTheirInsertionOrder) {
    add(2, 1);
    add(1, 2);
    add(2, 3);
    add(0, 4);
    add(1, 5);
    EXPECT_EQ(contents(track), (std::vector<std::pair<double, int>>{{0, 4}, {1, 2}, {1, 5}, {2, 1}, {2, 3}}));
}

TEST_F(MusicSequenceTest, IteratorDeletesDuringAWalkSeeksAndStepsBack) {
    for (int i = 0; i < 6; ++i) add(i, static_cast<std::uint8_t>(10 + i));
    MusicEventIterator it = nullptr;
    ASSERT_EQ(NewMusicEventIterator(track, &it), noErr);
    // Delete every even controller: the deletion makes the next event current.
    bool has = false;
    // Only one of the two branches may move on. Stepping after a deletion would skip the event
    // that slid into the freed place. Controllers 10, 12 and 14 go; 11, 13 and 15 stay at beats 1,
    // 3 and 5.
    while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
        const void* data = nullptr;
        MusicEventIteratorGetEventInfo(it, nullptr, nullptr, &data, nullptr);
        if (static_cast<const std::uint8_t*>(data)[1] % 2 == 0)
            ASSERT_EQ(MusicEventIteratorDeleteEvent(it), noErr);
        else
            ASSERT_EQ(MusicEventIteratorNextEvent(it), noErr);
    }
    // The walk left the iterator past the last event, where there is nothing to step over or
    // delete.
    EXPECT_EQ(MusicEventIteratorNextEvent(it), kAudioToolboxErr_EndOfTrack);
    EXPECT_EQ(MusicEventIteratorDeleteEvent(it), kAudioToolboxErr_EndOfTrack);
    EXPECT_EQ(contents(track), (std::vector<std::pair<double, int>>{{1, 11}, {3, 13}, {5, 15}}));

    // Seek: the first event at or after the time; none past the last.
    MusicTimeStamp time = 0;
    // Beat 2 lost its event above, so the seek lands on beat 3; the seek to exactly 3 shows that
    // the bound is inclusive.
    ASSERT_EQ(MusicEventIteratorSeek(it, 2), noErr);
    MusicEventIteratorGetEventInfo(it, &time, nullptr, nullptr, nullptr);
    EXPECT_EQ(time, 3);
    ASSERT_EQ(MusicEventIteratorSeek(it, 3), noErr);
    MusicEventIteratorGetEventInfo(it, &time, nullptr, nullptr, nullptr);
    EXPECT_EQ(time, 3);
    MusicEventIteratorHasPreviousEvent(it, &has);
    EXPECT_TRUE(has);
    ASSERT_EQ(MusicEventIteratorPreviousEvent(it), noErr);
    MusicEventIteratorGetEventInfo(it, &time, nullptr, nullptr, nullptr);
    EXPECT_EQ(time, 1);
    MusicEventIteratorHasPreviousEvent(it, &has);
    EXPECT_FALSE(has);
    EXPECT_EQ(MusicEventIteratorPreviousEvent(it), kAudioToolboxErr_StartOfTrack);
    // Seeking beyond the last event still succeeds and leaves no current event. Stepping back from
    // there reaches the last one, at beat 5.
    ASSERT_EQ(MusicEventIteratorSeek(it, 9), noErr);
    MusicEventIteratorHasCurrentEvent(it, &has);
    EXPECT_FALSE(has);
    ASSERT_EQ(MusicEventIteratorPreviousEvent(it), noErr);
    MusicEventIteratorGetEventInfo(it, &time, nullptr, nullptr, nullptr);
    EXPECT_EQ(time, 5);

    // Set in place: same time, same place, new payload.
    MIDINoteMessage note{0, 64, 90, 0, 0.25f};
    // The replacement may change the type too: controller 15 becomes note 64 and keeps beat 5.
    ASSERT_EQ(MusicEventIteratorSetEventInfo(it, kMusicEventType_MIDINoteMessage, &note), noErr);
    EXPECT_EQ(contents(track), (std::vector<std::pair<double, int>>{{1, 11}, {3, 13}, {5, -64}}));
    DisposeMusicEventIterator(it);
}

TEST_F(MusicSequenceTest, ClearAndMergeLeaveTimesCopyInsertShiftsLaterEvents) {
    MIDINoteMessage note{0, 60, 100, 0, 3.0f};
    ASSERT_EQ(MusicTrackNewMIDINoteEvent(track, 1, &note), noErr);
    EXPECT_EQ(lengthOf(track), 4);  // stretched to the note's end
    add(0, 1);
    add(2, 2);
    add(3, 3);

    MusicTrack other = nullptr;
    ASSERT_EQ(MusicSequenceNewTrack(sequence, &other), noErr);
    // Times move by 10 - 1 = 9, so the events at 1 and 2 arrive at 10 and 11. The target's length
    // is 10 plus the two beats of the range, 12, although the copied note lasts until 13.
    ASSERT_EQ(MusicTrackMerge(track, 1, 3, other, 10), noErr);  // [1, 3): the note and controller 2
    EXPECT_EQ(contents(other), (std::vector<std::pair<double, int>>{{10, -60}, {11, 2}}));
    EXPECT_EQ(lengthOf(other), 12);

    // The end is exclusive, so the controller at 3 survives. Clearing does not shorten the track:
    // its length stays 4 with the long note gone.
    ASSERT_EQ(MusicTrackClear(track, 1, 3), noErr);
    EXPECT_EQ(contents(track), (std::vector<std::pair<double, int>>{{0, 1}, {3, 3}}));
    EXPECT_EQ(lengthOf(track), 4);

    // Inserting two beats at beat 1 moves the controller at 3 to 5.
    ASSERT_EQ(MusicTrackCopyInsert(other, 10, 12, track, 1), noErr);
    EXPECT_EQ(contents(track), (std::vector<std::pair<double, int>>{{0, 1}, {1, -60}, {2, 2}, {5, 3}}));
    // The two inserted beats also lengthen the track, from 4 to 6.
    EXPECT_EQ(lengthOf(track), 6);

    EXPECT_EQ(MusicTrackClear(track, 3, 1), kAudio_ParamError);
}

// Tempo events hold from their beat until the next one, so the expected seconds add up piece by
// piece. At 60 BPM two beats take 2 s, at 120 the next two take 1 s, and at 240 the four beats up
// to 8 take 1 s, giving 4. Negative beats extend the default tempo backwards.
TEST_F(MusicSequenceTest, TempoMapConvertsBothWays) {
    MusicTrack tempo = nullptr;
    ASSERT_EQ(MusicSequenceGetTempoTrack(sequence, &tempo), noErr);
    struct Case {
        double beats, seconds;
    };
    // Without tempo events the map runs at 120 BPM.
    for (auto c : {Case{0, 0}, Case{1, 0.5}, Case{-4, -2}}) {
        Float64 seconds = 0;
        ASSERT_EQ(MusicSequenceGetSecondsForBeats(sequence, c.beats, &seconds), noErr);
        EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.beats;
    }
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempo, 0, 60), noErr);
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempo, 2, 120), noErr);
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempo, 4, 240), noErr);
    for (auto c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2.5}, Case{4, 3}, Case{8, 4}}) {
        Float64 seconds = 0;
        MusicTimeStamp beats = 0;
        ASSERT_EQ(MusicSequenceGetSecondsForBeats(sequence, c.beats, &seconds), noErr);
        ASSERT_EQ(MusicSequenceGetBeatsForSeconds(sequence, c.seconds, &beats), noErr);
        EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.beats;
        EXPECT_DOUBLE_EQ(beats, c.beats) << c.seconds;
    }
    // A tempo of zero has no finite length for a beat, so it is refused when added.
    EXPECT_EQ(MusicTrackNewExtendedTempoEvent(tempo, 1, 0), kAudio_ParamError);
}

TEST_F(MusicSequenceTest, PropertiesAndDestinations) {
    MusicTrackLoopInfo loop{4, 2};
    ASSERT_EQ(MusicTrackSetProperty(track, kSequenceTrackProperty_LoopInfo, &loop, sizeof loop), noErr);
    MusicTrackLoopInfo read{};
    UInt32 size = sizeof read;
    ASSERT_EQ(MusicTrackGetProperty(track, kSequenceTrackProperty_LoopInfo, &read, &size), noErr);
    EXPECT_EQ(read.loopDuration, 4);
    EXPECT_EQ(read.numberOfLoops, 2);

    std::int16_t resolution = 0;
    // The size argument is passed by pointer, so it is set afresh for each property with a value
    // of another width.
    size = sizeof resolution;
    ASSERT_EQ(MusicTrackGetProperty(track, kSequenceTrackProperty_TimeResolution, &resolution, &size), noErr);
    EXPECT_EQ(resolution, 480);
    // The resolution can be read through a track but not set there, even to the value it already
    // has.
    EXPECT_EQ(MusicTrackSetProperty(track, kSequenceTrackProperty_TimeResolution, &resolution, sizeof resolution),
              kAudioUnitErr_InvalidProperty);
    MusicTimeStamp negative = -1;
    EXPECT_EQ(MusicTrackSetProperty(track, kSequenceTrackProperty_TrackLength, &negative, sizeof negative),
              kAudio_ParamError);

    // No graph was given to this sequence, and the node is refused, while an endpoint number is
    // stored and read back unchanged.
    EXPECT_EQ(MusicTrackSetDestNode(track, 3), kAudioToolboxErr_IllegalTrackDestination);
    ASSERT_EQ(MusicTrackSetDestMIDIEndpoint(track, 42), noErr);
    MIDIEndpointRef endpoint = 0;
    ASSERT_EQ(MusicTrackGetDestMIDIEndpoint(track, &endpoint), noErr);
    EXPECT_EQ(endpoint, 42u);
}

TEST_F(MusicSequenceTest, DisposedHandlesAnswerErrors) {
    MusicEventIterator it = nullptr;
    ASSERT_EQ(NewMusicEventIterator(track, &it), noErr);
    MusicTrack second = nullptr;
    ASSERT_EQ(MusicSequenceNewTrack(sequence, &second), noErr);
    ASSERT_EQ(MusicSequenceDisposeTrack(sequence, second), noErr);
    UInt32 count = 0;
    ASSERT_EQ(MusicSequenceGetTrackCount(sequence, &count), noErr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(MusicSequenceDisposeTrack(sequence, second), kAudioToolboxErr_TrackNotFound);
    MusicTrack got = nullptr;
    // One track is left, so index 0 is the only valid one.
    EXPECT_EQ(MusicSequenceGetIndTrack(sequence, 1, &got), kAudioToolboxErr_TrackIndexError);

    ASSERT_EQ(DisposeMusicSequence(sequence), noErr);
    auto message = controller(1);
    // Disposing the sequence takes its tracks along, so the old track handle is no longer found.
    EXPECT_EQ(MusicTrackNewMIDIChannelEvent(track, 0, &message), kAudioToolboxErr_TrackNotFound);
    bool has = true;
    // The iterator handle outlives its track: using it reports the missing track, yet it can still
    // be disposed, exactly once.
    EXPECT_EQ(MusicEventIteratorHasCurrentEvent(it, &has), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(DisposeMusicEventIterator(it), noErr);
    EXPECT_EQ(DisposeMusicEventIterator(it), kAudio_ParamError);
    EXPECT_EQ(MusicSequenceGetTrackCount(sequence, &count), kAudioToolboxErr_NoSequence);
    EXPECT_EQ(DisposeMusicSequence(sequence), kAudioToolboxErr_NoSequence);
    sequence = nullptr;
}

// The note is added second but printed first because it lies at beat 0. The track length is 1.5,
// the later of the controller's time and the note's end at 0.5. The null handle produces the last
// line.
TEST_F(MusicSequenceTest, CAShowPrintsTracksAndEvents) {
    add(1.5, 7);
    MIDINoteMessage note{2, 60, 100, 0, 0.5f};
    MusicTrackNewMIDINoteEvent(track, 0, &note);
    OSLogCapture capture;
    CAShow(sequence);
    CAShow(nullptr);
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"MusicSequence: 1 tracks, resolution 480",
                                                            "tempo track: length 0.0, loop 0.0 x 1, 0 events",
                                                            "track 0: length 1.5, loop 0.0 x 1, 2 events",
                                                            "  0.0: note ch 2, 60, vel 100, dur 0.5",
                                                            "  1.5: chan b0 7 0", "CAShow: not a sequence or track"}));
}
