/*
 * Drives a sequencer through loading, track edits, looping, tempo, time signatures, grid
 * positions, export and playback, using small MIDI files built byte by byte. The fixture writes
 * those files to a temporary folder and makes it the main bundle path, so a file can be loaded by
 * bare name or by URL. Results are read back through the track wrappers, straight from the
 * MusicTrack calls, and from captured log lines. Notes are added as key, velocity, position,
 * duration, but BRMIDINoteData lists key, velocity, channel, duration, position, so the last two
 * change places in expected values.
 */
#include "brindle/sequencing/BRAppleSequencer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "brindle/sequencing/testing/SequencingTesting.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/testing/StandardMIDIFileBytes.hpp"

using namespace sequencingtesting;
using smftesting::Bytes;
using smftesting::smf;

namespace {
BRDuration beats(double b) { return BRDuration(b); }

// Track bodies: one note each (key, start tick, length in ticks) at 96 ticks per quarter.
Bytes noteTrack(std::uint8_t key, std::uint8_t startTicks, std::uint8_t lengthTicks) {
    // Both times are delta times written as a single byte, so they must stay below 128; a larger
    // value would set the continuation bit of a variable-length quantity. The second delta counts
    // from the note-on: (62, 48, 72) sounds from tick 48 to tick 120. Velocity is 0x64, which is
    // 100.
    return {startTicks, 0x90, key, 0x64, lengthTicks, 0x80, key, 0x00, 0x00, 0xFF, 0x2F, 0x00};
}

// A format 1 file of four chunks. The first holds just the tempo and ends up in the sequence's
// tempo track, which is why the tests count three tracks. In beats the notes run 0 to 1, 0.5 to
// 1.25, and 1 to 1.5.
Bytes threeTrackFile() {
    // 0x07A120 is 500000 microseconds per quarter note, and 60000000 / 500000 = 120.
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};  // 120 BPM
    return smf(1, 96, {tempo, noteTrack(60, 0, 96), noteTrack(62, 48, 72), noteTrack(64, 96, 48)});
}

// Reads the text of a MIDIMetaEvent: the type byte and three unused bytes come first, then a
// 32-bit length in host byte order at offset 4, then the text at offset 8. The length is copied
// out with memcpy because the byte buffer promises no alignment.
std::string nameOf(const AppleMIDIEvent& e) {
    std::uint32_t length = 0;
    std::memcpy(&length, e.data + 4, 4);
    return std::string(e.data + 8, e.data + 8 + length);
}

class BRAppleSequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so tests do not see each other's files.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("apple-sequencer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        NSBundle::setMainBundlePath(folder.string());
        write("three.mid", threeTrackFile());
    }
    void TearDown() override {
        // The bundle path is cleared before the folder it names is deleted.
        NSBundle::setMainBundlePath("");
        std::filesystem::remove_all(folder);
    }
    URL write(const std::string& name, const Bytes& bytes) {
        const auto path = folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the URL is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return URL::fileURLWithPath(path.string());
    }
    std::filesystem::path folder;
    ScopedSampleRate rate{44100};
};
}  // namespace

TEST_F(BRAppleSequencerTest, LoadingWrapsEveryTrack) {
    OSLogCapture capture;
    BRAppleSequencer sequencer("nothing-here");
    // A constructor given an unknown name logs once and leaves an empty but usable sequencer,
    // which the next load fills.
    EXPECT_EQ(countLogged(capture, "No midi file found"), 1);
    EXPECT_TRUE(sequencer.tracks().empty());

    sequencer.loadMIDIFile("three");
    ASSERT_EQ(sequencer.tracks().size(), 3u);
    EXPECT_EQ(sequencer.trackCount(), 3u);
    for (const auto& track : sequencer.tracks()) {
        EXPECT_EQ(track->name(), "InitializedTrack");
        // The file's tracks carry no name, so the name found here was written by the load itself,
        // as the sole meta event at time 0. The end-of-track marker is not reported as an event.
        auto metas = track->getRawEventData(kMusicEventType_Meta);
        ASSERT_EQ(metas->size(), 1u);
        EXPECT_EQ((*metas)[0].time, 0);
        EXPECT_EQ(nameOf((*metas)[0]), "InitializedTrack");
    }
    // At 96 ticks per quarter, 72 ticks last 0.75 beats and a start at tick 48 is beat 0.5.
    EXPECT_EQ(sequencer.tracks()[1]->getMIDINoteData(),
              (std::vector<BRMIDINoteData>{{62, 100, 0, beats(0.75), beats(0.5)}}));
    EXPECT_EQ(sequencer.timeResolution(), 96u);

    // A name that is not there leaves the tracks.
    sequencer.loadMIDIFile("nothing-here");
    EXPECT_EQ(sequencer.tracks().size(), 3u);
    // Loading again replaces the tracks.
    sequencer.loadMIDIFile("three");
    EXPECT_EQ(sequencer.tracks().size(), 3u);
    EXPECT_EQ(sequencer.trackCount(), 3u);
}

TEST_F(BRAppleSequencerTest, AFileThatCannotBeReadKeepsTheTracksItHad) {
    BRAppleSequencer sequencer(write("good.mid", threeTrackFile()));
    const auto before = sequencer.tracks();
    ASSERT_EQ(before.size(), 3u);
    // The file says 120, so a tempo still at 90 after a failed load shows that the old sequence
    // was left alone.
    sequencer.setTempo(90);
    Bytes damaged = threeTrackFile();
    // Cuts into the last track's body, so its chunk header promises more bytes than the file
    // holds.
    damaged.resize(damaged.size() - 5);
    struct Case {
        URL url;
        OSStatus status;
    };
    for (const auto& c : {Case{write("damaged.mid", damaged), 0x6474613F},
                          Case{URL::fileURLWithPath((folder / "missing.mid").string()), -43}}) {
        OSLogCapture capture;
        sequencer.loadMIDIFile(c.url);
        EXPECT_EQ(countLogged(capture, "error reading midi file url: file://" + c.url.path() +
                                           ", read status: " + std::to_string(c.status)),
                  1);
        // The vectors hold shared pointers, so equality means the very same wrapper objects, not
        // merely tracks with equal content.
        EXPECT_EQ(sequencer.tracks(), before);
        EXPECT_EQ(sequencer.trackCount(), 3u);
        // Reading notes through an old wrapper shows that the track beneath it is still alive.
        EXPECT_EQ(before[0]->getMIDINoteData().size(), 1u);
        EXPECT_EQ(sequencer.allTempoEvents(), (std::vector<std::pair<double, double>>{{0, 90}}));
    }
}

TEST_F(BRAppleSequencerTest, NewAndDeletedTracks) {
    BRAppleSequencer sequencer;
    auto first = sequencer.newTrack("A");
    auto second = sequencer.newTrack("B");
    auto third = sequencer.newTrack("C");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(sequencer.tracks().back(), third);
    EXPECT_EQ(sequencer.trackCount(), 3u);

    OSLogCapture capture;
    sequencer.deleteTrack(1);
    // Deleting index 1 closes the gap: C moves from index 2 to 1, which makes the index 2 used
    // below out of range.
    EXPECT_EQ(sequencer.tracks(), (std::vector<std::shared_ptr<BRMusicTrack>>{first, third}));
    EXPECT_EQ(sequencer.trackCount(), 2u);
    sequencer.deleteTrack(2);
    sequencer.deleteTrack(-1);
    EXPECT_EQ(countLogged(capture, "Can't get track for index"), 2);
    EXPECT_EQ(sequencer.tracks().size(), 2u);

    // Without a sequence no track is made, and no wrapper that was there before comes back.
    MusicSequence saved = sequencer.sequence();
    sequencer.setSequence(nullptr);
    EXPECT_EQ(sequencer.newTrack("D"), nullptr);
    sequencer.deleteTrack(0);
    EXPECT_EQ(countLogged(capture, "Can't get sequence"), 1);
    BRAppleSequencer source;
    source.newTrack("S")->add(70, 80, beats(0), beats(1));
    sequencer.addMusicTrackNoteData(source, false);
    EXPECT_EQ(sequencer.tracks().size(), 2u);
    // The source's note must not land in a wrapper left over from before the sequence was taken
    // away.
    EXPECT_EQ(third->getMIDINoteData().size(), 0u);
    sequencer.setSequence(saved);
}

TEST_F(BRAppleSequencerTest, LoopingAndLengthOverAllTracks) {
    BRAppleSequencer sequencer;
    EXPECT_EQ(sequencer.length().beats, 0);
    sequencer.setTempo(100);
    EXPECT_EQ(sequencer.length().tempo, 100);
    auto a = sequencer.newTrack("A");
    auto b = sequencer.newTrack("B");
    a->add(60, 100, beats(0), beats(3));
    b->add(60, 100, beats(1), beats(5));
    // The length is the end of the longest track: A ends at 0 + 3 = 3 and B at 1 + 5 = 6.
    EXPECT_EQ(sequencer.length().beats, 6);

    // Asks the MusicTrack itself, so the checks cover what the player will do and not just the
    // sequencer's own flag. A loop count of 0 means repeat without end, and a loop duration of 0
    // means no loop.
    auto loopOf = [](const std::shared_ptr<BRMusicTrack>& track) {
        MusicTrackLoopInfo info{};
        UInt32 size = sizeof info;
        MusicTrackGetProperty(track->internalMusicTrack(), kSequenceTrackProperty_LoopInfo, &info, &size);
        return std::make_pair(info.loopDuration, info.numberOfLoops);
    };
    sequencer.toggleLoop();
    EXPECT_TRUE(sequencer.loopEnabled());
    // Toggling on without a duration loops every track over the whole length of 6, not over its
    // own; A alone would give 3.
    EXPECT_EQ(loopOf(a), std::make_pair(6.0, 0));
    EXPECT_EQ(loopOf(b), std::make_pair(6.0, 0));
    sequencer.toggleLoop();
    EXPECT_FALSE(sequencer.loopEnabled());
    EXPECT_EQ(loopOf(a), std::make_pair(0.0, 0));
    sequencer.setLoopInfo(beats(0), 0);
    // A loop duration of 0 still sets the flag, so loopEnabled tells that looping was asked for,
    // not that a track repeats.
    EXPECT_TRUE(sequencer.loopEnabled());
    sequencer.enableLooping(beats(2));
    EXPECT_EQ(loopOf(b), std::make_pair(2.0, 0));
    sequencer.disableLooping();
    EXPECT_FALSE(sequencer.loopEnabled());

    sequencer.setLength(beats(4));
    EXPECT_EQ(sequencer.length().beats, 4);
    // B's note starts at beat 1 and lasted 5; cutting the sequence at beat 4 leaves 4 - 1 = 3.
    EXPECT_EQ(b->getMIDINoteData()[0].duration.beats, 3);
    sequencer.clearRange(beats(0), beats(4));
    EXPECT_TRUE(a->getMIDINoteData().empty() && b->getMIDINoteData().empty());
}

TEST_F(BRAppleSequencerTest, AddingTheNotesOfAFile) {
    struct Case {
        bool useExistingLength;
        double lengthOfNewTracks;
        double secondNoteDuration;
    };
    // With the existing length kept, new tracks are cut to the 1 beat that the "Own" tracks last,
    // so the note at 0.5 shrinks from 0.75 to 0.5. Otherwise the track keeps its end at 0.5 + 0.75
    // = 1.25.
    for (auto c : {Case{true, 1, 0.5}, Case{false, 1.25, 0.75}}) {
        BRAppleSequencer sequencer;
        sequencer.newTrack("Own")->add(40, 90, beats(0), beats(1));
        sequencer.newTrack("Own")->addController(1, 1, beats(0));
        sequencer.enableLooping();
        sequencer.addMIDIFileTracks(URL::fileURLWithPath((folder / "three.mid").string()), c.useExistingLength);
        ASSERT_EQ(sequencer.tracks().size(), 5u) << c.useExistingLength;
        // Two tracks were there before, so index 3 is the file's second note track, the one with
        // key 62.
        const auto& added = sequencer.tracks()[3];
        EXPECT_EQ(added->name(), "Unnamed");
        EXPECT_DOUBLE_EQ(added->length(), c.lengthOfNewTracks) << c.useExistingLength;
        auto notes = added->getMIDINoteData();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].duration.beats, c.secondNoteDuration);
        // Looping was on: the new tracks loop too.
        MusicTrackLoopInfo info{};
        UInt32 size = sizeof info;
        MusicTrackGetProperty(added->internalMusicTrack(), kSequenceTrackProperty_LoopInfo, &info, &size);
        // The loop spans the sequencer's whole length as it is after the import, not the length of
        // the added track.
        EXPECT_EQ(info.loopDuration, sequencer.length().beats);
    }
    BRAppleSequencer byName;
    byName.addMIDIFileTracks("three", false);
    EXPECT_EQ(byName.tracks().size(), 3u);
}

TEST_F(BRAppleSequencerTest, ExportedDataReadsBackAlike) {
    BRAppleSequencer sequencer;
    sequencer.setTempo(100);
    sequencer.addTempoEventAt(140, beats(4));
    BRTimeSignature sixEight;
    sixEight.topValue = 6;
    sixEight.bottomValue = BRTimeSignature::TimeSignatureBottomValue::eight;
    sequencer.addTimeSignatureEvent(0, sixEight, 24, 8, true);
    auto a = sequencer.newTrack("A");
    auto b = sequencer.newTrack("B");
    a->add(60, 100, beats(0), beats(1), 0);
    // Starts exactly where the previous note on the same key and channel ends. The exported
    // note-off has to take effect before this note-on, or the two notes would not read back as
    // they were.
    a->add(60, 90, beats(1), beats(0.5), 0);
    a->add(67, 80, beats(1), beats(2.25), 9);
    // At 480 ticks per quarter this lasts a single tick and starts at tick 60. The other times are
    // whole ticks too, so the notes can be compared exactly after the round trip.
    b->add(36, 127, beats(0.125), beats(1.0 / 480), 5);

    auto data = sequencer.genData();
    ASSERT_TRUE(data.has_value());
    ASSERT_GE(data->size(), 14u);
    EXPECT_EQ(std::string(data->begin(), data->begin() + 4), "MThd");
    EXPECT_EQ(Bytes(data->begin() + 4, data->begin() + 8), (Bytes{0, 0, 0, 6}));
    // 0x01E0 is 480, the ticks per quarter note that the reloaded sequencer reports below.
    EXPECT_EQ(Bytes(data->begin() + 12, data->begin() + 14), (Bytes{0x01, 0xE0}));

    BRAppleSequencer back(write("export.mid", *data));
    ASSERT_EQ(back.tracks().size(), 2u);
    EXPECT_EQ(back.tracks()[0]->getMIDINoteData(), a->getMIDINoteData());
    EXPECT_EQ(back.tracks()[1]->getMIDINoteData(), b->getMIDINoteData());
    const auto tempos = back.allTempoEvents();
    ASSERT_EQ(tempos.size(), 2u);
    EXPECT_EQ(tempos[0].first, 0);
    EXPECT_NEAR(tempos[0].second, 100, 1e-4);
    EXPECT_EQ(tempos[1].first, 4);
    // A file stores tempo as whole microseconds per quarter. 100 BPM is exactly 600000, but 140
    // BPM is 428571.43, stored as 428571, which reads back about 0.00014 too high; hence the wider
    // tolerance.
    EXPECT_NEAR(tempos[1].second, 140, 1e-3);
    EXPECT_EQ(back.allTimeSignatureEvents(),
              (std::vector<std::pair<double, BRTimeSignature>>{{0, sixEight}}));
    EXPECT_EQ(back.timeResolution(), 480u);

    sequencer.setSequence(nullptr);
    EXPECT_FALSE(sequencer.genData().has_value());
    sequencer.setSequence(sequencer.sequencePointer());
}

TEST_F(BRAppleSequencerTest, TempoEventsAreHeldInRangeAndLeaveTimeSignatures) {
    BRAppleSequencer sequencer;
    sequencer.newTrack("A")->add(60, 100, beats(0), beats(8));
    BRTimeSignature threeFour;
    threeFour.topValue = 3;
    sequencer.addTimeSignatureEvent(0, threeFour, 24, 8, true);
    struct Case {
        double asked, kept;
    };
    // Tempo is held between 10 and 280. Each call also replaces the event of the call before it,
    // so one entry at beat 0 remains.
    for (auto c : {Case{300, 280}, Case{5, 10}, Case{96, 96}}) {
        sequencer.setTempo(c.asked);
        EXPECT_EQ(sequencer.allTempoEvents(), (std::vector<std::pair<double, double>>{{0, c.kept}})) << c.asked;
    }
    // Tempo and time signature events share the tempo track, so replacing the tempo must remove
    // tempo events alone.
    EXPECT_EQ(sequencer.getTimeSignature(0), threeFour);
    EXPECT_EQ(sequencer.tempo(), 96);

    // The same limit applies here: a tempo of 0 is stored as 10, as the lookups at beats 2 and
    // 3.99 show.
    sequencer.addTempoEventAt(0, beats(2));
    sequencer.addTempoEventAt(100, beats(4));
    sequencer.addTempoEventAt(140, beats(6));
    struct At {
        double beat, tempo;
    };
    // A tempo holds from its own beat, inclusive, until the next event. A position before the
    // first event gets the default of 120.
    for (auto c : {At{0, 96}, At{2, 10}, At{3.99, 10}, At{4, 100}, At{6, 140}, At{-1, 120}})
        EXPECT_EQ(sequencer.getTempo(c.beat), c.tempo) << c.beat;

    // A time signature just before the position does not hide the tempo.
    sequencer.addTimeSignatureEvent(4.5, threeFour, 24, 8, false);
    sequencer.setTime(5);
    EXPECT_EQ(sequencer.tempo(), 100);
}

TEST_F(BRAppleSequencerTest, TimeSignatureEvents) {
    BRAppleSequencer sequencer;
    EXPECT_EQ(sequencer.getTimeSignature(3), BRTimeSignature{});
    BRTimeSignature sixEight;
    sixEight.topValue = 6;
    sixEight.bottomValue = BRTimeSignature::TimeSignatureBottomValue::eight;
    sequencer.addTimeSignatureEvent(2, sixEight, 36, 8, true);
    MusicTrack tempo = nullptr;
    MusicSequenceGetTempoTrack(sequencer.sequence(), &tempo);
    // Wraps the tempo track just to read its raw events; the second sequencer is there to fill the
    // constructor's argument.
    BRMusicTrack view(tempo, std::make_shared<BRAppleSequencer>());
    auto metas = view.getRawEventData(kMusicEventType_Meta);
    ASSERT_EQ(metas->size(), 1u);
    // The layout is type 0x58, three unused bytes, a length of 4 in little-endian order, then the
    // payload. The denominator is stored as a power of two, so 3 stands for 8.
    EXPECT_EQ((*metas)[0].time, 2);
    EXPECT_EQ(Bytes((*metas)[0].data, (*metas)[0].data + (*metas)[0].dataSize),
              (Bytes{0x58, 0, 0, 0, 4, 0, 0, 0, 6, 3, 36, 8}));
    EXPECT_EQ(sequencer.getTimeSignature(1.9), BRTimeSignature{});
    EXPECT_EQ(sequencer.getTimeSignature(2), sixEight);

    // A 32nd-note denominator is skipped with its line.
    std::uint8_t bad[12] = {0x58, 0, 0, 0, 4, 0, 0, 0, 7, 5, 24, 8};
    MusicTrackNewMetaEvent(tempo, 3, reinterpret_cast<const MIDIMetaEvent*>(bad));
    OSLogCapture capture;
    EXPECT_EQ(sequencer.allTimeSignatureEvents().size(), 1u);
    EXPECT_EQ(countLogged(capture, "Inavlid time signature bottom value"), 1);

    // Clearing the existing ones first.
    BRTimeSignature twoFour;
    twoFour.topValue = 2;
    // The clear flag drops both the event at beat 2 and the unreadable one at beat 3, so one entry
    // remains.
    sequencer.addTimeSignatureEvent(0, twoFour, 24, 8, true);
    EXPECT_EQ(sequencer.allTimeSignatureEvents(), (std::vector<std::pair<double, BRTimeSignature>>{{0, twoFour}}));
}

TEST_F(BRAppleSequencerTest, PositionsOnTheGridAndInSeconds) {
    BRAppleSequencer sequencer;
    {
        // No tracks: a length of 0 makes every relative position not a number.
        EXPECT_TRUE(std::isnan(sequencer.currentRelativePosition().beats));
        EXPECT_TRUE(std::isnan(sequencer.nearestQuantizedPosition(1).beats));
        EXPECT_TRUE(std::isnan(sequencer.previousQuantizedPosition(1).beats));
    }
    sequencer.newTrack("A")->setLengthSoft(beats(4));
    struct Case {
        double position, previous, next, nearest;
    };
    // Positions wrap at the length of 4. At 3.1 the next grid line is 4, which is beat 0 again;
    // 5.6 counts as 1.6, between 1 and 2. A position already on the grid is its own previous line,
    // but its next line is one step further.
    for (auto c : {Case{1.2, 1, 2, 1}, Case{3.1, 3, 0, 3}, Case{3.9, 3, 0, 0}, Case{5.6, 1, 2, 2}, Case{2, 2, 3, 2}}) {
        sequencer.setTime(c.position);
        EXPECT_DOUBLE_EQ(sequencer.previousQuantizedPosition(1).beats, c.previous) << c.position;
        EXPECT_DOUBLE_EQ(sequencer.nextQuantizedPosition(1).beats, c.next) << c.position;
        EXPECT_DOUBLE_EQ(sequencer.nearestQuantizedPosition(1).beats, c.nearest) << c.position;
    }
    sequencer.rewind();
    EXPECT_EQ(sequencer.currentPosition().beats, 0);

    // At the default 120 BPM a second holds two beats, and negative values convert with their sign
    // kept.
    EXPECT_EQ(sequencer.duration(-2).beats, -4);
    EXPECT_EQ(sequencer.seconds(beats(-4)), -2);
    sequencer.setTempo(60);
    sequencer.addTempoEventAt(240, beats(2));
    // Two beats at 60 BPM take 2 s and two more at 240 BPM take 0.5 s, so the conversion has to
    // add up the tempo segments.
    EXPECT_EQ(sequencer.seconds(beats(4)), 2.5);
    EXPECT_EQ(sequencer.duration(2.5).beats, 4);

    MusicPlayer player = sequencer.musicPlayer();
    // Without a player the getters fall back to fixed values: rate 1, not playing, position 0. The
    // player is put back before the rate is set.
    sequencer.setMusicPlayer(nullptr);
    EXPECT_EQ(sequencer.rate(), 1.0);
    EXPECT_FALSE(sequencer.isPlaying());
    EXPECT_EQ(sequencer.currentPosition().beats, 0);
    sequencer.setMusicPlayer(player);
    sequencer.setRate(1.5);
    EXPECT_EQ(sequencer.rate(), 1.5);
}

TEST_F(BRAppleSequencerTest, ListChangesAreRefusedDuringPlayback) {
    MIDIServer::shared().setSystemBridgeEnabled(false);
    BRAppleSequencer sequencer;
    sequencer.newTrack("A")->add(60, 100, beats(0), beats(1));
    BRAppleSequencer source;
    source.newTrack("S")->add(70, 80, beats(0), beats(1));
    sequencer.play();
    // Fatal on purpose: the refusals below would prove nothing if playback had not begun.
    ASSERT_TRUE(sequencer.isPlaying());
    OSLogCapture capture;
    sequencer.deleteTrack(0);
    sequencer.addMusicTrackNoteData(source, false);
    EXPECT_EQ(countLogged(capture, "Can't delete sequencer track during playback"), 1);
    EXPECT_EQ(countLogged(capture, "Can't add tracks during playback"), 1);
    EXPECT_EQ(sequencer.tracks().size(), 1u);
    sequencer.stop();
    EXPECT_FALSE(sequencer.isPlaying());
    // The same call that was refused above goes through once playback has stopped.
    sequencer.addMusicTrackNoteData(source, false);
    EXPECT_EQ(sequencer.tracks().size(), 2u);
}
