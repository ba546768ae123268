/*
 * Reads MIDI files assembled byte by byte and checks the chunks, tracks, tempo and log lines that
 * come out. songFile is the sound example: one test checks its contents, another cuts and flips it
 * at each byte. Files damaged in the header must throw, while files damaged later must keep what
 * came before the flaw. The tests after these work on single chunks and messages in memory,
 * without a file.
 */
#include "brindle/midi/midifile/BRMIDIFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "brindle/midi/midifile/BRTimeSignature.hpp"
#include "brindle/midi/midifile/MIDISysExMessage.hpp"
#include "brindle/midi/testing/MIDIFileBytes.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
using Bytes = MIDIFileBytes;

// Format 1 at 96 ticks per beat: a tempo track in 6/8, a track of notes with running status, an
// unknown meta event and an 0xF7 escape between them, and a short second track. A chunk of a type
// readers do not know stands between the tracks.
Bytes songFile() {
    // The second byte of a time signature is a power of two, so 03 means eighths. The delta 83 00
    // is 3 * 128 = 384 ticks, 4 beats at 96 ticks per beat.
    Bytes tempo = {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,  // 6/8
                   0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000 µs per beat
                   0x83, 0x00, 0xFF, 0x2F, 0x00};                   // end at 384 ticks
    // The deltas add up to 96 + 16 + 80 = 192 ticks, so the note off stands at beat 2. The bytes
    // inside the unknown meta event and the escape must not show up as notes.
    Bytes notes = {0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o',
                   0x00, 0x90, 0x3C, 0x64,         // note on at 0
                   0x60, 0x3C, 0x00,               // running status, 96 ticks later
                   0x00, 0xFF, 0x60, 0x02, 0x90, 0x3E,  // unknown meta type whose bytes look like a note
                   0x10, 0xF7, 0x03, 0x90, 0x40, 0x64,  // escaped bytes, 16 ticks later
                   0x50, 0x80, 0x3E, 0x00,         // note off at 192 ticks
                   0x00, 0xFF, 0x2F, 0x00};
    Bytes second = {0x00, 0xC1, 0x05, 0x00, 0xFF, 0x2F, 0x00};
    // The header counts 3 tracks; the XFIR chunk is not one of them.
    return joined({midiHeader(1, 3, 96), midiTrack(tempo), midiChunk("XFIR", {1, 2, 3}), midiTrack(notes),
                   midiTrack(second)});
}

std::vector<Bytes> dataOf(const std::vector<BRMIDIEvent>& events) {
    std::vector<Bytes> result;
    for (const auto& e : events) result.push_back(e.data);
    return result;
}

std::vector<double> positionsOf(const std::vector<BRMIDIEvent>& events) {
    std::vector<double> result;
    // A missing position becomes -1, which no real position can be, so it cannot pass for beat 0.
    for (const auto& e : events) result.push_back(e.positionInBeats.value_or(-1));
    return result;
}
}  // namespace

TEST(BRMIDIFile, ReadsTracksTempoAndTimeSignatureInTheFilesOwnDivision) {
    BRMIDIFile file(writeMIDIFile("song.mid", songFile()));
    EXPECT_EQ(file.filename, "song.mid");
    EXPECT_EQ(file.format(), 1);
    EXPECT_EQ(file.numberOfTracks(), 3);
    EXPECT_EQ(file.timeDivision(), 96);
    EXPECT_EQ(file.timeFormat(), MIDITimeFormat::ticksPerBeat);
    EXPECT_EQ(file.ticksPerBeat(), 96);
    EXPECT_EQ(file.framesPerSecond(), std::nullopt);
    // One header and three track chunks.
    EXPECT_EQ(file.chunks.size(), 4u);  // the foreign chunk is passed over
    EXPECT_EQ(file.trackChunks().size(), 3u);

    auto tempoTrack = file.tempoTrack();
    ASSERT_TRUE(tempoTrack);
    EXPECT_EQ(tempoTrack->tempo(), 120.0f);
    // tempoData starts at the 0xFF byte, not at the tempo value, which fills its last three bytes.
    EXPECT_EQ(tempoTrack->tempoData, (Bytes{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(tempoTrack->length(), 4.0);
    auto metas = tempoTrack->metaEvents();
    ASSERT_EQ(metas.size(), 3u);
    ASSERT_EQ(metas[0].type, BRMIDIMetaEventType::timeSignature);
    // After FF 58 04, index 3 holds the 6 and index 4 the raw 03 that stands for eighths.
    BRTimeSignature signature{metas[0].data[3],
                              *BRTimeSignature::TimeSignatureBottomValueFromRaw(metas[0].data[4])};
    EXPECT_EQ(signature.description(), "6/8");

    auto tracks = file.tracks();
    // Three track chunks give two tracks, because a format 1 file's first one is the tempo track.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].name(), "Piano");
    // The second message has its running status 0x90 put back in front, so it reads as a full
    // note-on with velocity 0.
    EXPECT_EQ(dataOf(tracks[0].channelEvents()),
              (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0x90, 0x3C, 0x00}, {0x80, 0x3E, 0x00}}));
    EXPECT_EQ(positionsOf(tracks[0].channelEvents()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(tracks[0].length(), 2.0);
    auto chunkEvents = tracks[0].chunk.chunkEvents();
    // The unknown meta event and the escape count here, though channelEvents() leaves them out.
    ASSERT_EQ(chunkEvents.size(), 7u);
    EXPECT_EQ(chunkEvents[2].runningStatus->byte, 0x90);
    // The stored bytes stay as the file has them: delta 0x60 and two data bytes, with the status
    // kept apart in runningStatus.
    EXPECT_EQ(chunkEvents[2].data, (Bytes{0x60, 0x3C, 0x00}));
    EXPECT_EQ(dataOf(tracks[1].channelEvents()), (std::vector<Bytes>{{0xC1, 0x05}}));
}

TEST(BRMIDIFile, HeaderDivisionForms) {
    struct Case {
        std::uint16_t format, division;
        std::optional<MIDITimeFormat> timeFormat;
        std::optional<std::int64_t> ticksPerBeat, framesPerSecond, ticksPerFrame;
    };
    // 0x7FFF is the largest division in ticks per beat, since a set top bit would mean SMPTE
    // frames.
    for (const Case& c : {Case{0, 0x01E0, MIDITimeFormat::ticksPerBeat, 480, std::nullopt, std::nullopt},
                          Case{0, 0x7FFF, MIDITimeFormat::ticksPerBeat, 32767, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.division);
        // An empty track chunk as the file's last 8 bytes is whole.
        BRMIDIFile file(writeMIDIFile("a.mid", joined({midiHeader(c.format, 1, c.division), midiTrack({})})));
        EXPECT_EQ(file.timeFormat(), c.timeFormat);
        EXPECT_EQ(file.ticksPerBeat(), c.ticksPerBeat);
        EXPECT_EQ(file.framesPerSecond(), c.framesPerSecond);
        EXPECT_EQ(file.ticksPerFrame(), c.ticksPerFrame);
        // In a format 0 file the first track chunk is an ordinary track, so it is not taken away
        // as a tempo track.
        EXPECT_EQ(file.tracks().size(), 1u);
        EXPECT_FALSE(file.tempoTrack());
    }
}

TEST(BRMIDIFile, DamagedOrCutShortFilesThrowAndAreLogged) {
    const Bytes header = midiHeader(0, 1, 480);
    const Bytes track = midiTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00});
    // Each case spoils the header or its division, so there is nothing to keep. In the third, the
    // chunk is whole by its own length, but 4 bytes cannot hold format, track count and division.
    // In 0xE728 the top bit is set: 0xE7 is -25 as a signed byte, for 25 frames a second, and 0x28
    // is 40 ticks per frame.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"no header", track},
        {"header without its fields", midiChunk("MThd", {0, 0, 0, 1})},
        {"header longer than the file", Bytes(header.begin(), header.end() - 1)},
        {"time division 0", joined({midiHeader(0, 1, 0), track})},
        {"SMPTE time division", joined({midiHeader(0, 1, 0xE728), track})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A new capture for each case, so that the single line counted below belongs to this file.
        OSLogCapture capture;
        try {
            BRMIDIFile file(writeMIDIFile("bad.mid", bytes));
            ADD_FAILURE() << "read without error";
        } catch (const NSError& error) {
            EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
            EXPECT_EQ(error.code(), NSFileReadCorruptFileError);
            if (name == "SMPTE time division") {
                EXPECT_NE(error.localizedDescription().find("SMPTE frames"), std::string::npos);
            }
        }
        if (name != "SMPTE time division") {
            auto lines = loggedLines(capture);
            ASSERT_EQ(lines.size(), 1u);
            // rfind with position 0 can match only at the start, so a result of 0 means the line
            // begins with this text.
            EXPECT_EQ(lines[0].rfind("Damaged MIDI file ", 0), 0u) << lines[0];
        }
    }

    OSLogCapture capture;
    // A missing file is logged as one that could not be read, not as a damaged one.
    EXPECT_THROW(BRMIDIFile{std::string("/nonexistent/none.mid")}, NSError);
    ASSERT_EQ(loggedLines(capture).size(), 1u);
    EXPECT_EQ(loggedLines(capture)[0].rfind("Could not read MIDI file /nonexistent/none.mid", 0), 0u);

    // A FIFO without a writer once blocked the reader for ever; it, a folder and a device are
    // refused at once and named.
    const std::string fifo = NSTemporaryDirectory() + "song-" + UUID().uuidString() + ".mid";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [path, kind] : std::vector<std::pair<std::string, std::string>>{
             {fifo, "FIFO"}, {NSTemporaryDirectory(), "folder"}, {"/dev/null", "device"}}) {
        SCOPED_TRACE(path);
        try {
            BRMIDIFile file{path};
            ADD_FAILURE() << "read";
        } catch (const NSError& error) {
            // The error text has to name the kind of thing found at the path.
            EXPECT_NE(error.localizedDescription().find(kind), std::string::npos) << error.localizedDescription();
        }
    }
    ::unlink(fifo.c_str());
}

// A flaw after the header keeps every chunk and event read before it, and the log says what was
// left out.
TEST(BRMIDIFile, AFlawKeepsWhatCameBeforeIt) {
    const Bytes header = midiHeader(1, 2, 480);
    // The body is 12 bytes long and holds three events: note on, note off and End of Track.
    const Bytes first = midiTrack({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    const Bytes good = joined({header, first, first});
    Bytes lastCut = good;
    // Of the 12 declared bytes 8 are left, just enough for the note on and the note off, so the
    // last track keeps two events.
    lastCut.resize(lastCut.size() - 4);  // the last length field runs 4 bytes past the end
    const struct {
        std::string name;
        Bytes bytes;
        std::vector<std::size_t> events;  // per track chunk
        std::string said;
    } cases[] = {
        {"two stray bytes after the last chunk", joined({good, {0x00, 0x0A}}), {3, 3}, "2 bytes after the last chunk"},
        {"running status right after a meta event",
         joined({header, first, midiTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 'x', 0x10, 0x3E, 0x64})}),
         {3, 2}, "track chunk 2: error parsing midi file"},
        {"the last track's length runs past the end", lastCut, {3, 2}, "declares 12 bytes, 8 are left"},
        {"event cut off", joined({header, first, midiTrack({0x00, 0x90, 0x3C})}), {3, 1}, "event cut off"},
        {"a status byte among data bytes", joined({header, midiTrack({0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0xFF}), first}),
         {1, 3}, "track chunk 1"},
        {"a chunk without a type", joined({header, first, midiChunk(std::string("\x01\x02\x03\x04", 4), {}), first}),
         {3}, "has no type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OSLogCapture capture;
        BRMIDIFile file(writeMIDIFile("flawed.mid", c.bytes));
        // Taken before the chunks are viewed, because chunkEvents() can log damage of its own and
        // would add to the count.
        auto lines = loggedLines(capture);
        std::vector<std::size_t> events;
        for (const auto& chunk : file.trackChunks()) events.push_back(chunk.chunkEvents().size());
        // Damage inside a body costs only the rest of that track: in the {1, 3} case the second
        // track is still read in full. A chunk without a type ends the reading, so the good track
        // after it is missing from {3}.
        EXPECT_EQ(events, c.events);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Damaged MIDI file ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
    // The notes read before the flaw play.
    BRMIDIFile kept(writeMIDIFile("flawed.mid", joined({good, {0x00, 0x0A}})));
    // Two track chunks are kept, but the file is format 1, so tracks() leaves out the first even
    // though it sets no tempo.
    ASSERT_EQ(kept.tracks().size(), 1u);
    EXPECT_EQ(dataOf(kept.tracks()[0].events()), (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}));
}

TEST(BRMIDIFile, EveryCutAndEveryFlippedByteReadsOrThrows) {
    const Bytes song = songFile();
    std::vector<Bytes> variants;
    // Prefixes from 0 bytes up to one byte short of the whole song.
    for (std::size_t n = 0; n < song.size(); ++n) variants.emplace_back(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < song.size(); ++i) {
        variants.push_back(song);
        // Flipping all eight bits turns data bytes into status bytes and the other way round: 0x3C
        // becomes 0xC3.
        variants.back()[i] ^= 0xFF;
    }
    OSLogCapture quiet;
    for (const auto& bytes : variants) {
        try {
            BRMIDIFile file(writeMIDIFile("variant.mid", bytes));
            // The views are taken as well, since a file that reads without an error can still hold
            // damaged tracks.
            for (const auto& track : file.tracks()) {
                (void)track.events(), (void)track.metaEvents(), (void)track.length(), (void)track.name();
            }
            if (auto tempo = file.tempoTrack()) (void)tempo->tempo();
        } catch (const NSError& error) {
            // Only an NSError with this code is accepted; another exception type would fail the
            // test.
            EXPECT_EQ(error.code(), NSFileReadCorruptFileError);
        }
    }
}

TEST(MIDIFileTrackChunk, ViewsOfAChunkStopAtDamageAndLogIt) {
    // No header goes with this chunk, so its positions use the default of 480 ticks per beat.
    auto chunk = MIDIFileTrackChunk::fromData(midiTrack({0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00}));
    ASSERT_TRUE(chunk);
    auto events = chunk->chunkEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data, (Bytes{0x00, 0x90, 0x3C, 0x64}));
    EXPECT_FALSE(events[0].runningStatus);
    EXPECT_EQ(events[1].data, (Bytes{0x10, 0x3C, 0x00}));
    EXPECT_EQ(events[1].runningStatus->byte, 0x90);
    // The offset counts earlier events only. The event's own 16 ticks are its delta, which
    // positionInBeats() adds.
    EXPECT_EQ(events[1].timeOffset, 0);
    EXPECT_DOUBLE_EQ(events[1].positionInBeats(), 16.0 / 480);

    // A meta event ends running status: the data byte after it starts no event.
    auto broken = MIDIFileTrackChunk::fromData(
        midiTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x3C, 0x00}));
    // Started after the chunk is made, so the line it catches comes from chunkEvents().
    OSLogCapture capture;
    EXPECT_EQ(broken->chunkEvents().size(), 2u);
    // Two events of 4 bytes and one delta byte make 9 processed. The next byte, 0x3C or 60, would
    // need a running status.
    EXPECT_EQ(loggedLines(capture), (std::vector<std::string>{"error parsing midi file - byte is 60, processed 9 of 11"}));

    // Only the first Track Name counts, and it is not UTF-8.
    BRMIDIFileTrack named{*MIDIFileTrackChunk::fromData(
        midiTrack({0x00, 0xFF, 0x03, 0x01, 0xC3, 0x00, 0xFF, 0x03, 0x02, 'o', 'k'}))};
    EXPECT_EQ(named.name(), std::nullopt);
}

// Running status lasts until the next status byte, over any number of events, and a program
// change's one data byte runs on as well.
TEST(MIDIFileTrackChunk, RunningStatusLastsUntilTheNextStatusByte) {
    BRMIDIFileTrack track{*MIDIFileTrackChunk::fromData(midiTrack({0x00, 0x90, 0x3C, 0x64,  // C on
                                                                   0x00, 0x40, 0x64,        // E on
                                                                   0x00, 0x43, 0x64,        // G on
                                                                   0x60, 0x3C, 0x00,        // C off
                                                                   0x00, 0xC2, 0x05,        // program
                                                                   0x00, 0x06,              // program
                                                                   0x00, 0x07,              // program
                                                                   0x00, 0xFF, 0x2F, 0x00}))};
    // Seven channel messages come out of only two written status bytes, each with its status put
    // back in front.
    EXPECT_EQ(dataOf(track.channelEvents()),
              (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0x90, 0x40, 0x64}, {0x90, 0x43, 0x64}, {0x90, 0x3C, 0x00},
                                  {0xC2, 0x05}, {0xC2, 0x06}, {0xC2, 0x07}}));
    // The only delta is 0x60, 96 ticks, and 96 / 480 is 0.2 beats. Events with a delta of 0 stay
    // at the position reached before them.
    EXPECT_EQ(positionsOf(track.channelEvents()), (std::vector<double>{0, 0, 0, 0.2, 0.2, 0.2, 0.2}));
}

TEST(MIDISysExMessage, ReadsItsDeclaredLength) {
    // The declared 3 bytes follow the 0xF0 and the length byte, so the message takes 5 bytes and
    // the trailing 00 is left alone.
    auto short_ = MIDISysExMessage::fromBytes(Bytes{0xF0, 0x03, 0x43, 0x12, 0xF7, 0x00});
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->length, 3);
    EXPECT_EQ(short_->data, (Bytes{0xF0, 0x03, 0x43, 0x12, 0xF7}));
    EXPECT_EQ(short_->description(), "MIDI SysEx message 3 bytes long");
    // The length 81 00 takes two bytes and means 128, so 1 + 2 + 128 = 131 of the 300 bytes belong
    // to the message.
    Bytes longer = {0xF0, 0x81, 0x00};
    longer.resize(300, 0x11);
    EXPECT_EQ(MIDISysExMessage::fromBytes(longer)->data.size(), 131u);
    // A declared length of 0 gives no message.
    EXPECT_FALSE(MIDISysExMessage::fromBytes(Bytes{0xF0, 0x00}));
}

TEST(BRMIDIFileTempoTrack, TempoIsCutToFourDecimalsAndFallsBackTo120) {
    struct Case {
        Bytes micros;
        float bpm;
    };
    // 0A AE 60 is 700000 microseconds, or 85.71428 beats per minute. Cutting gives 85.7142 where
    // rounding would give 85.7143.
    for (const Case& c : {Case{{0x07, 0xA1, 0x20}, 120.0f}, Case{{0x09, 0x27, 0xC0}, 100.0f},
                          Case{{0x0A, 0xAE, 0x60}, 85.7142f}, Case{{0x00, 0x00, 0x00}, 120.0f}}) {
        auto chunk = MIDIFileTrackChunk::fromData(midiTrack(
            {0x00, 0xFF, 0x51, 0x03, c.micros[0], c.micros[1], c.micros[2], 0x00, 0xFF, 0x2F, 0x00}));
        auto tempoTrack = BRMIDIFileTempoTrack::fromTrackChunk(*chunk);
        ASSERT_TRUE(tempoTrack);
        EXPECT_FLOAT_EQ(tempoTrack->tempo(), c.bpm);
    }
    // A chunk without a Set Tempo event gives no tempo track at all; the fallback to 120 is for an
    // event whose value is 0.
    auto noTempo = MIDIFileTrackChunk::fromData(midiTrack({0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_FALSE(BRMIDIFileTempoTrack::fromTrackChunk(*noTempo));
}

TEST(BRTimeSignature, NoteValuesAndText) {
    using Bottom = BRTimeSignature::TimeSignatureBottomValue;
    // The raw value is the exponent from the file, so 0 would be whole notes and 5 thirty-seconds;
    // neither has a value here.
    EXPECT_FALSE(BRTimeSignature::TimeSignatureBottomValueFromRaw(0));
    EXPECT_FALSE(BRTimeSignature::TimeSignatureBottomValueFromRaw(5));
    BRTimeSignature common{4, Bottom::four};
    EXPECT_EQ(common.description(), "4/4");
    EXPECT_EQ(common.readableTimeSignature(), (std::pair{4, 4}));
    EXPECT_EQ((BRTimeSignature{6, Bottom::eight}).readableTimeSignature(), (std::pair{6, 8}));
    // Signatures with the same top number still differ when their note values do.
    EXPECT_NE(common, (BRTimeSignature{4, Bottom::eight}));
}
