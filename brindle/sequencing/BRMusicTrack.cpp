/*
 * Writes, reads, trims and clears the events of one system track through the MusicSequence C
 * interface. An object works with two tracks: the main one, which the edits go to, and an init
 * track, which receives a copy of the content when an existing track is wrapped and which
 * resetToInit() merges back. Reading and selective deletion walk the track with an iterator that
 * moves on only when the current event was not deleted. Positions and lengths are passed to the
 * system as beats, so the tempo of a BRDuration has no effect here.
 */
#include "brindle/sequencing/BRMusicTrack.hpp"

#include <cstring>

#include "brindle/internals/BRLog.hpp"
#include "brindle/sequencing/BRAppleSequencer.hpp"

namespace {
const char* const kNoTrack = "internalMusicTrack does not exist";

// A null track and a failed query both answer 0, so a caller cannot tell them from a track of
// length 0.
double trackLength(MusicTrack track) {
    if (!track) return 0;
    MusicTimeStamp length = 0;
    UInt32 size = sizeof length;
    if (MusicTrackGetProperty(track, kSequenceTrackProperty_TrackLength, &length, &size) != noErr) return 0;
    return length;
}

// Has no null check of its own: callers test the track first.
void setTrackLength(MusicTrack track, double beats) {
    MusicTimeStamp length = beats;
    MusicTrackSetProperty(track, kSequenceTrackProperty_TrackLength, &length, sizeof length);
}

// An iterator disposed on every way out.
class ScopedIterator {
public:
    // A null track or a failed creation leaves the iterator null, so callers test the object
    // before they use get() or hasCurrent().
    explicit ScopedIterator(MusicTrack track) {
        if (!track || NewMusicEventIterator(track, &iterator_) != noErr) iterator_ = nullptr;
    }
    ~ScopedIterator() {
        if (iterator_) DisposeMusicEventIterator(iterator_);
    }
    // A copy would dispose the same iterator a second time.
    ScopedIterator(const ScopedIterator&) = delete;
    ScopedIterator& operator=(const ScopedIterator&) = delete;
    explicit operator bool() const { return iterator_ != nullptr; }
    MusicEventIterator get() const { return iterator_; }
    bool hasCurrent() const {
        bool has = false;
        // A failed query counts as no current event, which ends the walking loops.
        return MusicEventIteratorHasCurrentEvent(iterator_, &has) == noErr && has;
    }

private:
    MusicEventIterator iterator_ = nullptr;
};

// A temporary sequence with one track, disposed on every way out.
class ScratchSequence {
public:
    ScratchSequence() {
        if (NewMusicSequence(&sequence_) != noErr) sequence_ = nullptr;
        // The track needs the sequence, so sequence() can be set while track() is null;
        // setLength() checks the two separately.
        if (sequence_ && MusicSequenceNewTrack(sequence_, &track_) != noErr) track_ = nullptr;
    }
    ~ScratchSequence() {
        // The track goes first, while the sequence it belongs to still exists.
        if (track_) MusicSequenceDisposeTrack(sequence_, track_);
        if (sequence_) DisposeMusicSequence(sequence_);
    }
    ScratchSequence(const ScratchSequence&) = delete;
    ScratchSequence& operator=(const ScratchSequence&) = delete;
    MusicSequence sequence() const { return sequence_; }
    MusicTrack track() const { return track_; }

private:
    MusicSequence sequence_ = nullptr;
    MusicTrack track_ = nullptr;
};

// Copies the bytes out, so the event data need not be aligned for the struct. The caller must have
// checked that the event is a note and that data is not null.
MIDINoteMessage noteOf(const void* data) {
    MIDINoteMessage note{};
    std::memcpy(&note, data, sizeof note);
    return note;
}
}  // namespace

// Both tracks are new, and the name event goes into the main one only; nothing is copied into the
// init track here.
BRMusicTrack::BRMusicTrack(const std::string& name) : sequencer_(std::make_shared<BRAppleSequencer>()) {
    if (MusicSequence sequence = sequencer_->sequence()) {
        if (MusicSequenceNewTrack(sequence, &internalMusicTrack_) != noErr) internalMusicTrack_ = nullptr;
        if (MusicSequenceNewTrack(sequence, &initMusicTrack_) != noErr) initMusicTrack_ = nullptr;
    }
    trackPointer_ = internalMusicTrack_;
    initTrackPointer_ = initMusicTrack_;
    name_ = name;
    writeName();
}

BRMusicTrack::BRMusicTrack(MusicTrack musicTrack, const std::string& name)
    : internalMusicTrack_(musicTrack), name_(name), sequencer_(std::make_shared<BRAppleSequencer>()),
      trackPointer_(musicTrack) {
    // The name is written before the init track is made, so that the name event is already there
    // when the content is copied.
    writeName();
    makeInitTrack();
}

// A null sequencer is replaced by a new one, because makeInitTrack() calls through the pointer
// unchecked.
BRMusicTrack::BRMusicTrack(MusicTrack musicTrack, std::shared_ptr<BRAppleSequencer> sequencer)
    : internalMusicTrack_(musicTrack), sequencer_(sequencer ? std::move(sequencer) : std::make_shared<BRAppleSequencer>()),
      trackPointer_(musicTrack) {
    makeInitTrack();
}

void BRMusicTrack::writeName() {
    if (!internalMusicTrack_) {
        BRLog("Unable to name Track");
        return;
    }
    // The system event is a header followed by a variable number of bytes, so it is built in a
    // byte buffer: for "Unnamed" that is the header plus 7 bytes. Type 3 is the MIDI track name,
    // and the length sits at offset 4, after the type and three unused bytes.
    std::vector<std::uint8_t> meta(kMIDIMetaEventHeaderSize + name_.size());
    meta[0] = 3;
    const auto length = static_cast<std::uint32_t>(name_.size());
    std::memcpy(meta.data() + 4, &length, 4);
    std::memcpy(meta.data() + kMIDIMetaEventHeaderSize, name_.data(), name_.size());
    if (MusicTrackNewMetaEvent(internalMusicTrack_, 0, reinterpret_cast<const MIDIMetaEvent*>(meta.data())) != noErr)
        BRLog("Unable to name Track");
}

void BRMusicTrack::makeInitTrack() {
    MusicSequence sequence = sequencer_->sequence();
    if (!sequence || MusicSequenceNewTrack(sequence, &initMusicTrack_) != noErr) initMusicTrack_ = nullptr;
    initTrackPointer_ = initMusicTrack_;
    // Copies from beat 0 up to the current length. During construction the virtual length()
    // resolves to this class's version, even for a derived object.
    if (internalMusicTrack_ && initMusicTrack_)
        MusicTrackMerge(internalMusicTrack_, 0, length(), initMusicTrack_, 0);
}

double BRMusicTrack::length() const { return trackLength(internalMusicTrack_); }
double BRMusicTrack::initLength() const { return trackLength(initMusicTrack_); }

// Events of any type count, so a name event alone makes the track not empty. A null track or a
// failed iterator is reported as empty, which makes clear() and clearRange() skip their system
// call.
bool BRMusicTrack::isEmpty() {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return true;
    }
    ScopedIterator iterator(internalMusicTrack_);
    if (!iterator) {
        BRLog("Unable to create iterator in isEmpty");
        return true;
    }
    return !iterator.hasCurrent();
}

bool BRMusicTrack::isNotEmpty() { return !isEmpty(); }

void BRMusicTrack::setNodeOutput(AUNode node) {
    if (internalMusicTrack_) MusicTrackSetDestNode(internalMusicTrack_, node);
}

void BRMusicTrack::setMIDIOutput(MIDIEndpointRef endpoint) {
    if (internalMusicTrack_) MusicTrackSetDestMIDIEndpoint(internalMusicTrack_, endpoint);
}

void BRMusicTrack::setLoopInfo(const BRDuration& duration, int numberOfLoops) {
    if (!internalMusicTrack_) return;
    MusicTrackLoopInfo info{duration.beats, numberOfLoops};
    MusicTrackSetProperty(internalMusicTrack_, kSequenceTrackProperty_LoopInfo, &info, sizeof info);
}

// Sets only the length property; unlike setLength(), it leaves the notes that run past the end as
// they are.
void BRMusicTrack::setLengthSoft(const BRDuration& length) {
    if (internalMusicTrack_) setTrackLength(internalMusicTrack_, length.beats);
}

// Copies the content up to the new length into a scratch track, clears the main track, pastes the
// content back and then shortens the notes that cross the end.
void BRMusicTrack::setLength(const BRDuration& newLength) {
    const double L = newLength.beats;
    ScratchSequence scratch;
    if (!scratch.sequence()) {
        BRLog("Unable to create temp sequence in setLength");
        return;
    }
    if (!scratch.track() || !internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    // From here on length() answers the new length, which is also the range that clear() below
    // passes to the system. Events that start later may therefore still be met by the walk.
    setTrackLength(internalMusicTrack_, L);
    if (!isNotEmpty()) {
        setTrackLength(internalMusicTrack_, L);
        return;
    }
    // Must come before clear(), as the scratch track then holds the only copy of the content.
    MusicTrackCopyInsert(internalMusicTrack_, 0, L, scratch.track(), 0);
    clear();
    setTrackLength(internalMusicTrack_, L);
    MusicTrackCopyInsert(scratch.track(), 0, L, internalMusicTrack_, 0);

    ScopedIterator iterator(internalMusicTrack_);
    if (!iterator) {
        BRLog("Unable to create iterator in setLength");
        return;
    }
    for (; iterator.hasCurrent(); MusicEventIteratorNextEvent(iterator.get())) {
        MusicTimeStamp time = 0;
        MusicEventType type = 0;
        const void* data = nullptr;
        UInt32 size = 0;
        MusicEventIteratorGetEventInfo(iterator.get(), &time, &type, &data, &size);
        if (type != kMusicEventType_MIDINoteMessage) continue;
        if (!data) {
            BRLog("Problem with raw midi note message");
            return;
        }
        MIDINoteMessage note = noteOf(data);
        // A note that starts at or after the length lies outside the track: a negative
        // duration would make no note of it.
        if (time < L && time + note.duration > L) {
            // With a length of 4, a note at beat 3 lasting 2 would end at 5 and is cut to 1; one
            // that ends exactly at 4 is left alone. The release velocity becomes 0.
            MIDINoteMessage shortened{note.channel, note.note, note.velocity, 0, static_cast<float>(L - time)};
            // Replaces the event in place, so the walk can go on from the same iterator.
            MusicEventIteratorSetEventInfo(iterator.get(), kMusicEventType_MIDINoteMessage, &shortened);
        }
    }
}

void BRMusicTrack::clear() {
    // Meta events go first and over the whole track, the name event among them. The emptiness test
    // below then sees only what is left, and a track that held nothing but meta events needs no
    // range clear.
    clearMetaEvents();
    if (internalMusicTrack_ && !isEmpty()) MusicTrackClear(internalMusicTrack_, 0, length());
}

void BRMusicTrack::clearMetaEvents() { clearHelper(kMusicEventType_Meta, "clearMetaEvents"); }
// Raw data is the event type that addSysEx() writes.
void BRMusicTrack::clearSysExEvents() { clearHelper(kMusicEventType_MIDIRawData, "clearSysExEvents"); }

void BRMusicTrack::clearHelper(MusicEventType eventType, const std::string& from) {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    ScopedIterator iterator(internalMusicTrack_);
    if (!iterator) {
        BRLog("Unable to create iterator in " + from);
        return;
    }
    while (iterator.hasCurrent()) {
        MusicEventType type = 0;
        MusicEventIteratorGetEventInfo(iterator.get(), nullptr, &type, nullptr, nullptr);
        // After a deletion the next event is already current. Advancing as well would skip it, and
        // of two matching events in a row the second would survive.
        if (type == eventType)
            MusicEventIteratorDeleteEvent(iterator.get());
        else
            MusicEventIteratorNextEvent(iterator.get());
    }
}

void BRMusicTrack::clearNote(std::uint8_t note) {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    ScopedIterator iterator(internalMusicTrack_);
    if (!iterator) {
        BRLog("Unable to create iterator in clearNote");
        return;
    }
    while (iterator.hasCurrent()) {
        MusicEventType type = 0;
        const void* data = nullptr;
        MusicEventIteratorGetEventInfo(iterator.get(), nullptr, &type, &data, nullptr);
        // The type and the pointer are tested before noteOf() reads the bytes. The match is on the
        // note number alone, whatever the channel or position.
        if (type == kMusicEventType_MIDINoteMessage && data && noteOf(data).note == note)
            MusicEventIteratorDeleteEvent(iterator.get());
        else
            MusicEventIteratorNextEvent(iterator.get());
    }
}

void BRMusicTrack::clearRange(const BRDuration& start, const BRDuration& duration) {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    // The system takes an end, not a duration: start 1 and duration 2 clear beats 1 to 3.
    if (!isEmpty()) MusicTrackClear(internalMusicTrack_, start.beats, start.beats + duration.beats);
}

void BRMusicTrack::add(std::uint8_t noteNumber, std::uint8_t velocity, const BRDuration& position,
                       const BRDuration& duration, std::uint8_t channel) {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    // The duration is narrowed to float, and the channel is stored as given, without the 4-bit
    // mask of the channel messages.
    MIDINoteMessage note{channel, noteNumber, velocity, 0, static_cast<float>(duration.beats)};
    MusicTrackNewMIDINoteEvent(internalMusicTrack_, position.beats, &note);
}

void BRMusicTrack::add(const BRMIDINoteData& midiNoteData) {
    add(midiNoteData.noteNumber, midiNoteData.velocity, midiNoteData.position, midiNoteData.duration,
        midiNoteData.channel);
}

void BRMusicTrack::replaceMIDINoteData(const std::vector<BRMIDINoteData>& with) {
    // Clears by range and not by type, so other events between beat 0 and the length go along with
    // the notes.
    clearRange(BRDuration(0), BRDuration(length()));
    for (const auto& note : with) add(note);
}

void BRMusicTrack::addChannelMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                     const BRDuration& position) {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    // The status byte holds the message kind in its upper four bits and the channel in the lower
    // four; the public methods below put it together.
    MIDIChannelMessage message{status, data1, data2, 0};
    MusicTrackNewMIDIChannelEvent(internalMusicTrack_, position.beats, &message);
}

void BRMusicTrack::addController(std::uint8_t controller, std::uint8_t value, const BRDuration& position,
                                 std::uint8_t channel) {
    // The mask keeps a large channel from changing the message kind: channel 17 becomes 1 and
    // gives 0xB1.
    addChannelMessage(static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)), controller, value, position);
}

void BRMusicTrack::addAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, const BRDuration& position,
                                 std::uint8_t channel) {
    addChannelMessage(static_cast<std::uint8_t>(0xA0 | (channel & 0x0F)), noteNumber, pressure, position);
}

void BRMusicTrack::addChannelAftertouch(std::uint8_t pressure, const BRDuration& position, std::uint8_t channel) {
    // Channel pressure has a single data byte, so the second one is 0.
    addChannelMessage(static_cast<std::uint8_t>(0xD0 | (channel & 0x0F)), pressure, 0, position);
}

void BRMusicTrack::addPitchBend(long value, const BRDuration& position, std::uint8_t channel) {
    // Splits a 14-bit value into two 7-bit halves, low half first: 8192 gives 0 and 64, 16383
    // gives 127 and 127. Higher bits are dropped, so 16384 wraps to 0.
    addChannelMessage(static_cast<std::uint8_t>(0xE0 | (channel & 0x0F)), static_cast<std::uint8_t>(value & 0x7F),
                      static_cast<std::uint8_t>((value >> 7) & 0x7F), position);
}

void BRMusicTrack::resetPitchBend(const BRDuration& position, std::uint8_t channel) {
    // 8192 is the middle of 0 to 16383, the position of no bend.
    addPitchBend(8192, position, channel);
}

void BRMusicTrack::addSysEx(const std::vector<std::uint8_t>& data, const BRDuration& position) {
    if (!internalMusicTrack_) {
        BRLog(kNoTrack);
        return;
    }
    // Keeps header plus data within 32 bits, so the cast of the length below cannot wrap.
    if (data.size() > UINT32_MAX - kMIDIRawDataHeaderSize) {
        BRLog("Unable to insert raw midi data");
        return;
    }
    std::vector<std::uint8_t> raw(kMIDIRawDataHeaderSize + data.size());
    const auto length = static_cast<std::uint32_t>(data.size());
    std::memcpy(raw.data(), &length, 4);
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!data.empty()) std::memcpy(raw.data() + kMIDIRawDataHeaderSize, data.data(), data.size());
    if (MusicTrackNewMIDIRawDataEvent(internalMusicTrack_, position.beats,
                                      reinterpret_cast<const MIDIRawData*>(raw.data())) != noErr)
        BRLog("Unable to insert raw midi data");
}

void BRMusicTrack::iterateMusicTrack(MusicTrack track, const MIDIEventHandler& midiEventHandler) {
    // A null track gives no iterator, so it ends in the log line below.
    ScopedIterator iterator(track);
    if (!iterator) {
        BRLog("Unable to create iterator");
        return;
    }
    while (iterator.hasCurrent()) {
        MusicTimeStamp time = 0;
        MusicEventType type = 0;
        const void* data = nullptr;
        UInt32 size = 0;
        MusicEventIteratorGetEventInfo(iterator.get(), &time, &type, &data, &size);
        // The handler gets a pointer into the event itself and must copy what it wants to keep. An
        // empty handler deletes nothing, and the walk simply runs to the end.
        const bool deleted = midiEventHandler && midiEventHandler(iterator.get(), time, type, data, size);
        if (!deleted) MusicEventIteratorNextEvent(iterator.get());
    }
}

std::vector<BRMIDINoteData> BRMusicTrack::getMIDINoteData() {
    std::vector<BRMIDINoteData> notes;
    iterateMusicTrack(internalMusicTrack_, [&](MusicEventIterator, MusicTimeStamp time, MusicEventType type,
                                               const void* data, UInt32) {
        // The answer is false on every path because this handler deletes nothing; true would keep
        // the walk on the same event for ever.
        if (type != kMusicEventType_MIDINoteMessage) return false;
        if (!data) {
            BRLog("Problem with raw midi note message");
            return false;
        }
        const MIDINoteMessage note = noteOf(data);
        // Tempo 60 makes one beat one second; the tempo a note was added with is not stored in the
        // track.
        notes.push_back({note.note, note.velocity, note.channel, BRDuration(static_cast<double>(note.duration), 60),
                         BRDuration(time, 60)});
        return false;
    });
    return notes;
}

void BRMusicTrack::copyAndMergeTo(BRMusicTrack& musicTrack) {
    MusicTrack other = musicTrack.internalMusicTrack();
    if (!internalMusicTrack_ || !other) {
        BRLog(kNoTrack);
        return;
    }
    // Merges from beat 0 into the other track, whose own events stay.
    MusicTrackMerge(internalMusicTrack_, 0, length(), other, 0);
}

std::shared_ptr<BRMusicTrack> BRMusicTrack::copyOf() {
    // The copy lives in a sequencer of its own. The events are merged into its main track only, so
    // its init track does not receive them.
    auto copy = std::make_shared<BRMusicTrack>("Unnamed");
    if (internalMusicTrack_ && copy->internalMusicTrack())
        MusicTrackMerge(internalMusicTrack_, 0, length(), copy->internalMusicTrack(), 0);
    return copy;
}

void BRMusicTrack::resetToInit() {
    const double remembered = initLength();
    clear();
    // Without an init track the main track stays cleared.
    if (!initMusicTrack_) return;
    // The length is set before the merge because length() bounds what is copied: after a 4-beat
    // snapshot, beats 0 to 4 come back.
    setLength(BRDuration(remembered, 60));
    setTrackLength(initMusicTrack_, remembered);
    if (internalMusicTrack_) MusicTrackMerge(initMusicTrack_, 0, length(), internalMusicTrack_, 0);
}
