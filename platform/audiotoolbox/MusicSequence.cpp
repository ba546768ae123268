/*
 * Keeps music sequences as time-ordered event lists, edits them, converts between beats and
 * seconds, and walks them with iterators. Callers hold opaque handles whose value is an id; an
 * entry point looks the id up in the shared store while holding its one mutex, so an unknown
 * handle yields an error code and is not dereferenced as a pointer. A sequence owns its tracks
 * plus a separate tempo track, while the store keeps plain pointers to those tracks for lookup.
 * Event payloads are copied into byte buffers, and edits keep a track's events sorted by time
 * because the range lookups are binary searches.
 */
#include "platform/audiotoolbox/MusicSequence.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/audiotoolbox/MusicSequenceStore.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/OSLog.hpp"

namespace musicsequence {

// Gives the byte count to copy for a payload of this type, or 0 for a type it does not know, which
// MusicEventIteratorSetEventInfo turns into an error. For the two variable-size types it reads the
// length from the data itself, so data must be non-null and must really hold the bytes its length
// field announces.
std::size_t payloadSize(MusicEventType type, const void* data) {
    switch (type) {
        case kMusicEventType_ExtendedTempo: return sizeof(ExtendedTempoEvent);
        case kMusicEventType_MIDINoteMessage: return sizeof(MIDINoteMessage);
        case kMusicEventType_MIDIChannelMessage: return sizeof(MIDIChannelMessage);
        case kMusicEventType_Meta: {
            std::uint32_t length = 0;
            // The length sits four bytes into a meta event. It is copied out with memcpy because
            // the pointer need not be aligned for a 32-bit read. A length of 3 gives the header
            // size plus 3.
            std::memcpy(&length, static_cast<const std::uint8_t*>(data) + 4, 4);
            return kMIDIMetaEventHeaderSize + length;
        }
        case kMusicEventType_MIDIRawData: {
            std::uint32_t length = 0;
            // Raw data starts with its length, so there is no offset here.
            std::memcpy(&length, data, 4);
            return kMIDIRawDataHeaderSize + length;
        }
        default: return 0;
    }
}

// Tells where an event stops sounding, which addEvent uses to grow the track. A note at beat 4
// with duration 1.5 ends at 5.5; other events, and notes whose duration is zero, negative or not
// finite, end where they start.
double eventEnd(const Event& event) {
    if (event.type == kMusicEventType_MIDINoteMessage && event.data.size() >= sizeof(MIDINoteMessage)) {
        MIDINoteMessage note{};
        std::memcpy(&note, event.data.data(), sizeof note);
        if (std::isfinite(note.duration) && note.duration > 0) return event.time + note.duration;
    }
    return event.time;
}

// Keeps events sorted by time. upper_bound places the new event after those already at the same
// time, so simultaneous events stay in the order they were added; MusicEventIteratorSetEventTime
// relies on this to find an event again.
void Track::insert(Event event) {
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](double time, const Event& e) { return time < e.time; });
    events.insert(at, std::move(event));
}

// Returns the indices of the events in the half-open span [start, end), found by binary search.
// With events at 0, 1, 1 and 2, range(1, 2) gives {1, 3}. An end before start is raised to start
// and gives an empty range, whose first index is still the first event at or after start.
std::pair<std::size_t, std::size_t> Track::range(double start, double end) const {
    auto byTime = [](const Event& e, double time) { return e.time < time; };
    auto first = std::lower_bound(events.begin(), events.end(), start, byTime);
    auto last = std::lower_bound(first, events.end(), std::max(start, end), byTime);
    return {static_cast<std::size_t>(first - events.begin()), static_cast<std::size_t>(last - events.begin())};
}

namespace {
// The tempo changes of a tempo track in time order; a tempo that is not a positive number is
// passed over, so the map never divides by it.
std::vector<std::pair<double, double>> tempoChanges(const Track* tempo) {
    std::vector<std::pair<double, double>> changes;
    if (!tempo) return changes;
    for (const auto& e : tempo->events) {
        // The size check guards the memcpy below, which reads the tempo as the leading double of
        // the payload.
        if (e.type != kMusicEventType_ExtendedTempo || e.data.size() < sizeof(ExtendedTempoEvent)) continue;
        double bpm = 0;
        std::memcpy(&bpm, e.data.data(), sizeof bpm);
        if (std::isfinite(bpm) && bpm > 0) changes.emplace_back(e.time, bpm);
    }
    return changes;
}

// Beats per minute in force until the first tempo change, so one beat lasts half a second.
constexpr double kDefaultTempo = 120;
}  // namespace

// Adds up the stretches of constant tempo that lie before the given beat. With 120 from the start
// and 60 from beat 4, beat 6 is 4 * 60 / 120 = 2 seconds plus 2 * 60 / 60 = 2 seconds, so 4 in
// all.
double Sequence::secondsForBeats(double beats) const {
    const auto changes = tempoChanges(tempo.get());
    double tempoNow = kDefaultTempo;
    std::size_t i = 0;
    // Changes at or before beat 0 take up no time; the last of them sets the starting tempo.
    for (; i < changes.size() && changes[i].first <= 0; ++i) tempoNow = changes[i].second;
    // Positions before the start are extended backwards at the starting tempo, so beat -2 at 120
    // is -1 second.
    if (beats <= 0) return beats * 60 / tempoNow;
    double position = 0;
    double seconds = 0;
    // A change exactly at the target beat is left out, since no time has passed at its tempo. Of
    // two changes at one beat the later entry wins, because the stretch between them has zero
    // length.
    for (; i < changes.size() && changes[i].first < beats; ++i) {
        seconds += (changes[i].first - position) * 60 / tempoNow;
        position = changes[i].first;
        tempoNow = changes[i].second;
    }
    return seconds + (beats - position) * 60 / tempoNow;
}

// The inverse of secondsForBeats, walking the same stretches but spending seconds. With 120 from
// the start and 60 from beat 4, 3 seconds uses up 2 in the first stretch, and the last one adds 1
// * 60 / 60 = 1 beat, giving beat 5.
double Sequence::beatsForSeconds(double seconds) const {
    const auto changes = tempoChanges(tempo.get());
    double tempoNow = kDefaultTempo;
    std::size_t i = 0;
    for (; i < changes.size() && changes[i].first <= 0; ++i) tempoNow = changes[i].second;
    if (seconds <= 0) return seconds * tempoNow / 60;
    double position = 0;
    double elapsed = 0;
    for (; i < changes.size(); ++i) {
        const double segment = (changes[i].first - position) * 60 / tempoNow;
        // Stops at the stretch that contains the target, so elapsed stays below seconds and the
        // remainder is converted at the tempo of that stretch. Landing exactly on a change gives
        // the same beat from either side.
        if (elapsed + segment >= seconds) break;
        elapsed += segment;
        position = changes[i].first;
        tempoNow = changes[i].second;
    }
    return position + (seconds - elapsed) * tempoNow / 60;
}

// The lookups treat a handle as a number to search for, so a disposed or foreign value simply
// misses and gives null. The caller must hold the store's mutex for as long as it uses the result,
// since another thread could dispose the object otherwise.
Sequence* Store::sequence(const void* handle) {
    auto it = sequences.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == sequences.end() ? nullptr : it->second.get();
}
Track* Store::track(const void* handle) {
    auto it = tracks.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == tracks.end() ? nullptr : it->second;
}
Iterator* Store::iterator(const void* handle) {
    auto it = iterators.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == iterators.end() ? nullptr : &it->second;
}
Player* Store::player(const void* handle) {
    auto it = players.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == players.end() ? nullptr : it->second.get();
}
// A track records its sequence by id rather than by pointer, so this can return null.
Sequence* Store::sequenceOf(const Track& t) { return sequence(reinterpret_cast<const void*>(t.sequence)); }

// Registers the new track for lookup but hands ownership to the caller. The map keeps a bare
// pointer, so whoever destroys the track must also erase its id from tracks, or later lookups
// would return a dangling pointer. The owner needs its id before this call, because it is copied
// into the track.
std::unique_ptr<Track> Store::makeTrack(Sequence& owner) {
    auto made = std::make_unique<Track>();
    made->id = newID();
    made->sequence = owner.id;
    tracks[made->id] = made.get();
    return made;
}

Store& store() {
    static Store* shared = new Store();  // lives through static teardown: player threads may still ask
    return *shared;
}

}  // namespace musicsequence

using namespace musicsequence;

namespace {
// The result must be kept in a named variable, because the mutex is released when it is destroyed.
// std::mutex is not recursive, so code holding this lock must not call another function that takes
// it.
std::unique_lock<std::mutex> locked() { return std::unique_lock(store().mutex); }

// The common path for new events. It copies size bytes out of the caller's payload, so the caller
// may free its own afterwards.
OSStatus addEvent(MusicTrack handle, MusicTimeStamp time, MusicEventType type, const void* payload, std::size_t size) {
    if (!payload || !std::isfinite(time)) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    Event event{time, type, {}};
    event.data.assign(static_cast<const std::uint8_t*>(payload), static_cast<const std::uint8_t*>(payload) + size);
    // The length grows but does not shrink here: a note at 3 with duration 2 takes a track of
    // length 4 to 5. This has to come before the move below, which empties the event's buffer.
    track->length = std::max(track->length, eventEnd(event));
    track->insert(std::move(event));
    return noErr;
}

// Equal ends are accepted and mean an empty range. The finiteness checks keep NaN and infinity out
// of the time arithmetic.
bool validRange(double start, double end) { return std::isfinite(start) && std::isfinite(end) && start <= end; }
}  // namespace

OSStatus NewMusicSequence(MusicSequence* outSequence) {
    if (!outSequence) return kAudio_ParamError;
    auto lock = locked();
    auto made = std::make_unique<Sequence>();
    made->id = store().newID();
    // The tempo track is registered like any other track but is kept out of the sequence's tracks
    // list, so it is not counted or reachable by index.
    made->tempo = store().makeTrack(*made);
    *outSequence = handleOf<MusicSequence>(made->id);
    // std::move is only a cast, so made->id is still readable here whichever side is evaluated
    // first; ownership passes inside the assignment.
    store().sequences[made->id] = std::move(made);
    return noErr;
}

// Works in two locked phases: it gathers the players that are playing this sequence, stops them
// with the lock released, then locks again to remove the sequence.
OSStatus DisposeMusicSequence(MusicSequence handle) {
    std::vector<MusicPlayer> bound;
    {
        auto lock = locked();
        if (!store().sequence(handle)) return kAudioToolboxErr_NoSequence;
        for (auto& [id, player] : store().players)
            if (player->sequence == reinterpret_cast<std::uintptr_t>(handle) && player->playing)
                bound.push_back(handleOf<MusicPlayer>(id));
    }
    // A player still bound goes quiet first; its thread asks for the sequence on every pass.
    for (MusicPlayer player : bound) MusicPlayerStop(player);
    // The lock was free while the players stopped, so the sequence may have been disposed
    // meanwhile and has to be looked up again.
    auto lock = locked();
    auto it = store().sequences.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == store().sequences.end()) return kAudioToolboxErr_NoSequence;
    // The ids go first, because destroying the sequence frees the tracks that the map points to.
    // Iterators on those tracks stay in the store and report that their track is not found from
    // then on.
    for (auto& track : it->second->tracks) store().tracks.erase(track->id);
    store().tracks.erase(it->second->tempo->id);
    store().sequences.erase(it);
    return noErr;
}

OSStatus MusicSequenceNewTrack(MusicSequence handle, MusicTrack* outTrack) {
    if (!outTrack) return kAudio_ParamError;
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    sequence->tracks.push_back(store().makeTrack(*sequence));
    *outTrack = handleOf<MusicTrack>(sequence->tracks.back()->id);
    return noErr;
}

// Searches this sequence's own list, so a track of another sequence, or the tempo track, is
// answered with track not found. Removing a track shifts the index of those after it down by one.
OSStatus MusicSequenceDisposeTrack(MusicSequence handle, MusicTrack track) {
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    auto id = reinterpret_cast<std::uintptr_t>(track);
    auto it = std::find_if(sequence->tracks.begin(), sequence->tracks.end(), [&](auto& t) { return t->id == id; });
    if (it == sequence->tracks.end()) return kAudioToolboxErr_TrackNotFound;
    store().tracks.erase(id);
    sequence->tracks.erase(it);
    return noErr;
}

OSStatus MusicSequenceGetTrackCount(MusicSequence handle, UInt32* outCount) {
    if (!outCount) return kAudio_ParamError;
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    *outCount = static_cast<UInt32>(sequence->tracks.size());
    return noErr;
}

OSStatus MusicSequenceGetIndTrack(MusicSequence handle, UInt32 index, MusicTrack* outTrack) {
    if (!outTrack) return kAudio_ParamError;
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    // Indices start at zero, so with three tracks 2 is the last one accepted.
    if (index >= sequence->tracks.size()) return kAudioToolboxErr_TrackIndexError;
    *outTrack = handleOf<MusicTrack>(sequence->tracks[index]->id);
    return noErr;
}

OSStatus MusicSequenceGetTempoTrack(MusicSequence handle, MusicTrack* outTrack) {
    if (!outTrack) return kAudio_ParamError;
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    *outTrack = handleOf<MusicTrack>(sequence->tempo->id);
    return noErr;
}

OSStatus MusicTrackGetSequence(MusicTrack handle, MusicSequence* outSequence) {
    if (!outSequence) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    *outSequence = handleOf<MusicSequence>(track->sequence);
    return noErr;
}

OSStatus MusicSequenceGetSecondsForBeats(MusicSequence handle, MusicTimeStamp beats, Float64* outSeconds) {
    if (!outSeconds) return kAudio_ParamError;
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    *outSeconds = sequence->secondsForBeats(beats);
    return noErr;
}

OSStatus MusicSequenceGetBeatsForSeconds(MusicSequence handle, Float64 seconds, MusicTimeStamp* outBeats) {
    if (!outBeats) return kAudio_ParamError;
    auto lock = locked();
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    *outBeats = sequence->beatsForSeconds(seconds);
    return noErr;
}

OSStatus MusicTrackNewMIDINoteEvent(MusicTrack track, MusicTimeStamp time, const MIDINoteMessage* message) {
    return addEvent(track, time, kMusicEventType_MIDINoteMessage, message, sizeof(MIDINoteMessage));
}
OSStatus MusicTrackNewMIDIChannelEvent(MusicTrack track, MusicTimeStamp time, const MIDIChannelMessage* message) {
    return addEvent(track, time, kMusicEventType_MIDIChannelMessage, message, sizeof(MIDIChannelMessage));
}
OSStatus MusicTrackNewMIDIRawDataEvent(MusicTrack track, MusicTimeStamp time, const MIDIRawData* rawData) {
    // Checked here as well as in addEvent, because payloadSize reads the data before addEvent is
    // entered.
    if (!rawData) return kAudio_ParamError;
    return addEvent(track, time, kMusicEventType_MIDIRawData, rawData, payloadSize(kMusicEventType_MIDIRawData, rawData));
}
OSStatus MusicTrackNewMetaEvent(MusicTrack track, MusicTimeStamp time, const MIDIMetaEvent* metaEvent) {
    // As with raw data, the length is read from the event before addEvent can test the pointer.
    if (!metaEvent) return kAudio_ParamError;
    return addEvent(track, time, kMusicEventType_Meta, metaEvent, payloadSize(kMusicEventType_Meta, metaEvent));
}
// Any track accepts a tempo event, but the beat and second conversions read the sequence's tempo
// track alone.
OSStatus MusicTrackNewExtendedTempoEvent(MusicTrack track, MusicTimeStamp time, Float64 bpm) {
    if (!std::isfinite(bpm) || bpm <= 0) return kAudio_ParamError;
    ExtendedTempoEvent event{bpm};
    return addEvent(track, time, kMusicEventType_ExtendedTempo, &event, sizeof event);
}

// Removes the events that start in [startTime, endTime). A note that starts earlier and sounds
// into the range stays, and the track keeps its length. Iterators keep their index, so they may
// then stand on a different event or past the end.
OSStatus MusicTrackClear(MusicTrack handle, MusicTimeStamp startTime, MusicTimeStamp endTime) {
    if (!validRange(startTime, endTime)) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    auto [first, last] = track->range(startTime, endTime);
    track->events.erase(track->events.begin() + static_cast<std::ptrdiff_t>(first),
                        track->events.begin() + static_cast<std::ptrdiff_t>(last));
    return noErr;
}

namespace {
// The source's events of [start, end), moved to start at `at`.
std::vector<Event> copiedRange(const Track& source, double start, double end, double at) {
    auto [first, last] = source.range(start, end);
    std::vector<Event> copied(source.events.begin() + static_cast<std::ptrdiff_t>(first),
                              source.events.begin() + static_cast<std::ptrdiff_t>(last));
    // With start 4 and at 10, an event at 5.5 lands on 11.5.
    for (auto& e : copied) e.time = e.time - start + at;
    return copied;
}
}  // namespace

// Lays a copy of the source range over the destination without moving what is there. At equal
// times the copied events come after the existing ones, as Track::insert places them.
OSStatus MusicTrackMerge(MusicTrack sourceHandle, MusicTimeStamp start, MusicTimeStamp end, MusicTrack destHandle,
                         MusicTimeStamp at) {
    if (!validRange(start, end) || !std::isfinite(at)) return kAudio_ParamError;
    auto lock = locked();
    Track* source = store().track(sourceHandle);
    Track* dest = store().track(destHandle);
    if (!source || !dest) return kAudioToolboxErr_TrackNotFound;
    // copiedRange returns separate events, so source and destination may be the same track:
    // inserting cannot disturb what is being read.
    for (auto& e : copiedRange(*source, start, end, at)) dest->insert(std::move(e));
    // The length covers the whole pasted span, including silence at its end. Pasting [0, 4) at 6
    // makes the track at least 10 long.
    if (end > start) dest->length = std::max(dest->length, at + (end - start));
    return noErr;
}

// Opens a gap at the insertion point and fills it with the copied range, where MusicTrackMerge
// would overlay it. Inserting [0, 4) at 2 moves an event at 3 to 7 and leaves one at 1 alone.
OSStatus MusicTrackCopyInsert(MusicTrack sourceHandle, MusicTimeStamp start, MusicTimeStamp end, MusicTrack destHandle,
                              MusicTimeStamp at) {
    if (!validRange(start, end) || !std::isfinite(at)) return kAudio_ParamError;
    auto lock = locked();
    Track* source = store().track(sourceHandle);
    Track* dest = store().track(destHandle);
    if (!source || !dest) return kAudioToolboxErr_TrackNotFound;
    const double span = end - start;
    // The copy is taken before anything shifts; if source and destination are the same track, the
    // shift would otherwise change which events fall in the range.
    auto copied = copiedRange(*source, start, end, at);
    bool moved = false;
    for (auto& e : dest->events)
        if (e.time >= at) {
            e.time += span;
            moved = true;
        }
    // Inserted events go before the ones that moved up to the same time.
    auto place = std::lower_bound(dest->events.begin(), dest->events.end(), at,
                                  [](const Event& e, double time) { return e.time < time; });
    std::vector<Event> merged(dest->events.begin(), place);
    for (auto& e : copied) merged.push_back(std::move(e));
    merged.insert(merged.end(), place, dest->events.end());
    // Stable, so the order built above survives where times are equal, such as when rounding puts
    // a copied event on the same time as a shifted one.
    std::stable_sort(merged.begin(), merged.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    dest->events = std::move(merged);
    // If events moved up, the whole track grew by the span: length 8 with 4 beats inserted becomes
    // 12. If nothing stood at or after the insertion point, the track need only reach the end of
    // the pasted span.
    if (span > 0) dest->length = moved ? dest->length + span : std::max(dest->length, at + span);
    return noErr;
}

// Values are checked in a local copy before the track is touched, so a rejected call leaves the
// old value in place. A buffer longer than needed is accepted and its extra bytes are ignored. The
// time resolution can be read but not set, so it falls to the default case.
OSStatus MusicTrackSetProperty(MusicTrack handle, std::uint32_t propertyID, const void* data, UInt32 length) {
    if (!data) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    switch (propertyID) {
        case kSequenceTrackProperty_LoopInfo: {
            if (length < sizeof(MusicTrackLoopInfo)) return kAudio_ParamError;
            MusicTrackLoopInfo info{};
            std::memcpy(&info, data, sizeof info);
            if (!std::isfinite(info.loopDuration) || info.loopDuration < 0 || info.numberOfLoops < 0)
                return kAudio_ParamError;
            track->loop = info;
            return noErr;
        }
        case kSequenceTrackProperty_TrackLength: {
            if (length < sizeof(MusicTimeStamp)) return kAudio_ParamError;
            MusicTimeStamp value = 0;
            std::memcpy(&value, data, sizeof value);
            if (!std::isfinite(value) || value < 0) return kAudio_ParamError;
            // The length may be set shorter than the events reach; they are not trimmed, and a
            // later addEvent can raise it again.
            track->length = value;
            return noErr;
        }
        default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus MusicTrackGetProperty(MusicTrack handle, std::uint32_t propertyID, void* outData, UInt32* ioLength) {
    if (!outData || !ioLength) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    // ioLength carries the caller's capacity in and the size written out. When the buffer is too
    // small, both it and ioLength are left unchanged.
    auto give = [&](const void* value, UInt32 size) {
        if (*ioLength < size) return kAudio_ParamError;
        std::memcpy(outData, value, size);
        *ioLength = size;
        return noErr;
    };
    switch (propertyID) {
        case kSequenceTrackProperty_LoopInfo: return give(&track->loop, sizeof track->loop);
        case kSequenceTrackProperty_TrackLength: return give(&track->length, sizeof track->length);
        case kSequenceTrackProperty_TimeResolution: {
            Sequence* sequence = store().sequenceOf(*track);
            const std::int16_t resolution = static_cast<std::int16_t>(sequence ? sequence->resolution : 480);
            return give(&resolution, sizeof resolution);
        }
        default: return kAudioUnitErr_InvalidProperty;
    }
}

// No node is accepted as a destination: a known track reports an illegal destination, and an
// unknown handle reports the missing track.
OSStatus MusicTrackSetDestNode(MusicTrack handle, AUNode) {
    auto lock = locked();
    return store().track(handle) ? kAudioToolboxErr_IllegalTrackDestination : kAudioToolboxErr_TrackNotFound;
}

OSStatus MusicTrackSetDestMIDIEndpoint(MusicTrack handle, MIDIEndpointRef endpoint) {
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    track->endpoint = endpoint;
    return noErr;
}

OSStatus MusicTrackGetDestMIDIEndpoint(MusicTrack handle, MIDIEndpointRef* outEndpoint) {
    if (!outEndpoint) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    *outEndpoint = track->endpoint;
    return noErr;
}

// Iterators.

namespace {
// An iterator resolved together with its track. The pointers hold only while the store's lock is
// held, and hasCurrent may be called only when status is noErr, since it follows both of them. An
// index equal to the number of events is the position past the last one.
struct IteratorView {
    Iterator* iterator = nullptr;
    Track* track = nullptr;
    OSStatus status = noErr;
    bool hasCurrent() const { return iterator->index < track->events.size(); }
};
// The iterator stores its track's id, which is looked up afresh on each call, so a track disposed
// in the meantime shows up as an error status. The caller must already hold the lock.
IteratorView view(MusicEventIterator handle) {
    IteratorView v;
    v.iterator = store().iterator(handle);
    if (!v.iterator) {
        v.status = kAudio_ParamError;
        return v;
    }
    v.track = store().track(reinterpret_cast<const void*>(v.iterator->track));
    if (!v.track) v.status = kAudioToolboxErr_TrackNotFound;
    return v;
}
// A yes-or-no question about an iterator, answered under the lock.
template <class Question>
OSStatus askIterator(MusicEventIterator handle, bool* out, Question ask) {
    if (!out) return kAudio_ParamError;
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    *out = ask(v);
    return noErr;
}
}  // namespace

OSStatus NewMusicEventIterator(MusicTrack handle, MusicEventIterator* outIterator) {
    if (!outIterator) return kAudio_ParamError;
    auto lock = locked();
    Track* track = store().track(handle);
    if (!track) return kAudioToolboxErr_TrackNotFound;
    const auto id = store().newID();
    // Starts on the first event; on an empty track that same index is already the end position.
    store().iterators[id] = Iterator{track->id, 0};
    *outIterator = handleOf<MusicEventIterator>(id);
    return noErr;
}

OSStatus DisposeMusicEventIterator(MusicEventIterator handle) {
    auto lock = locked();
    return store().iterators.erase(reinterpret_cast<std::uintptr_t>(handle)) ? noErr : kAudio_ParamError;
}

OSStatus MusicEventIteratorSeek(MusicEventIterator handle, MusicTimeStamp time) {
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    // The empty range still yields the first event at or after time. With events at 0, 1, 1 and 2,
    // seeking 1 gives index 1 and seeking 3 gives 4, the end position.
    v.iterator->index = v.track->range(time, time).first;
    return noErr;
}

OSStatus MusicEventIteratorNextEvent(MusicEventIterator handle) {
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    if (!v.hasCurrent()) return kAudioToolboxErr_EndOfTrack;
    // Stepping off the last event succeeds and leaves the iterator at the end; the next call then
    // reports the end of the track.
    ++v.iterator->index;
    return noErr;
}

OSStatus MusicEventIteratorPreviousEvent(MusicEventIterator handle) {
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    if (v.iterator->index == 0 || v.track->events.empty()) return kAudioToolboxErr_StartOfTrack;
    // The index can lie beyond the end after events were removed elsewhere, so it is clamped
    // first. Index 5 on a track cut down to 2 events becomes 2 - 1 = 1, the last event.
    v.iterator->index = std::min(v.iterator->index, v.track->events.size()) - 1;
    return noErr;
}

OSStatus MusicEventIteratorHasCurrentEvent(MusicEventIterator handle, bool* out) {
    return askIterator(handle, out, [](const IteratorView& v) { return v.hasCurrent(); });
}

// On the last event this is false, although MusicEventIteratorNextEvent would still step to the
// end position.
OSStatus MusicEventIteratorHasNextEvent(MusicEventIterator handle, bool* out) {
    return askIterator(handle, out,
                       [](const IteratorView& v) { return v.iterator->index + 1 < v.track->events.size(); });
}

OSStatus MusicEventIteratorHasPreviousEvent(MusicEventIterator handle, bool* out) {
    return askIterator(handle, out,
                       [](const IteratorView& v) { return v.iterator->index > 0 && !v.track->events.empty(); });
}

// Each output is optional. The data pointer refers to the event's own buffer, not a copy, so it
// lapses once the event is deleted or given a new payload.
OSStatus MusicEventIteratorGetEventInfo(MusicEventIterator handle, MusicTimeStamp* outTimeStamp,
                                        MusicEventType* outEventType, const void** outEventData,
                                        UInt32* outEventDataSize) {
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    if (!v.hasCurrent()) return kAudioToolboxErr_EndOfTrack;
    const Event& e = v.track->events[v.iterator->index];
    if (outTimeStamp) *outTimeStamp = e.time;
    if (outEventType) *outEventType = e.type;
    if (outEventData) *outEventData = e.data.empty() ? nullptr : e.data.data();
    if (outEventDataSize) *outEventDataSize = static_cast<UInt32>(e.data.size());
    return noErr;
}

// Replaces type and payload in place. The event keeps its time, so the order of the track is not
// affected, and the track's length is not recalculated.
OSStatus MusicEventIteratorSetEventInfo(MusicEventIterator handle, MusicEventType type, const void* eventData) {
    if (!eventData) return kAudio_ParamError;
    const std::size_t size = payloadSize(type, eventData);
    if (size == 0) return kAudioToolboxErr_InvalidEventType;
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    if (!v.hasCurrent()) return kAudioToolboxErr_EndOfTrack;
    Event& e = v.track->events[v.iterator->index];
    e.type = type;
    e.data.assign(static_cast<const std::uint8_t*>(eventData), static_cast<const std::uint8_t*>(eventData) + size);
    return noErr;
}

// Takes the event out and inserts it again so the track stays sorted, then moves the iterator
// along with it.
OSStatus MusicEventIteratorSetEventTime(MusicEventIterator handle, MusicTimeStamp time) {
    if (!std::isfinite(time)) return kAudio_ParamError;
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    if (!v.hasCurrent()) return kAudioToolboxErr_EndOfTrack;
    auto& events = v.track->events;
    Event moved = std::move(events[v.iterator->index]);
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(v.iterator->index));
    moved.time = time;
    v.track->insert(std::move(moved));
    // nextafter gives the smallest double above time, so the range holds exactly the events at
    // time, and the moved one is the last of them. Moving the first of 0, 1, 2 to 1 gives 1, 1, 2;
    // the range is {0, 2}, so the index becomes 1.
    v.iterator->index = v.track->range(time, std::nextafter(time, INFINITY)).second - 1;
    return noErr;
}

OSStatus MusicEventIteratorDeleteEvent(MusicEventIterator handle) {
    auto lock = locked();
    auto v = view(handle);
    if (v.status != noErr) return v.status;
    if (!v.hasCurrent()) return kAudioToolboxErr_EndOfTrack;
    // The index stays put, so the iterator now stands on the event that followed, or at the end if
    // the last one was deleted. A loop that deletes must not also step forward, or it would skip
    // events.
    v.track->events.erase(v.track->events.begin() + static_cast<std::ptrdiff_t>(v.iterator->index));
    return noErr;
}

// The debugging print.

namespace {
// Reads the payload by its type without checking its size, so the event must hold at least the
// bytes that type needs.
std::string eventText(const Event& e) {
    std::ostringstream line;
    line << "  " << swiftDescription(e.time) << ": ";
    const auto* d = e.data.data();
    switch (e.type) {
        case kMusicEventType_ExtendedTempo: {
            double bpm = 0;
            std::memcpy(&bpm, d, sizeof bpm);
            line << "tempo " << swiftDescription(bpm);
            break;
        }
        case kMusicEventType_MIDINoteMessage: {
            MIDINoteMessage n{};
            std::memcpy(&n, d, sizeof n);
            // The int conversions matter because byte-sized fields would otherwise be streamed as
            // characters.
            line << "note ch " << int(n.channel) << ", " << int(n.note) << ", vel " << int(n.velocity) << ", dur "
                 << swiftDescription(n.duration);
            break;
        }
        case kMusicEventType_MIDIChannelMessage:
            // Bytes print in hexadecimal without a prefix, so 144, 60, 100 shows as 90 3c 64.
            line << "chan " << std::hex << int(d[0]) << ' ' << int(d[1]) << ' ' << int(d[2]) << std::dec;
            break;
        case kMusicEventType_Meta:
            line << "meta type " << int(d[0]) << ", " << (e.data.size() - kMIDIMetaEventHeaderSize) << " bytes";
            break;
        case kMusicEventType_MIDIRawData:
            line << "raw data, " << (e.data.size() - kMIDIRawDataHeaderSize) << " bytes";
            break;
        default: line << "event type " << e.type; break;
    }
    return line.str();
}

// Appends to lines rather than logging, so CAShow can write them out after it has released the
// lock.
void showTrack(std::vector<std::string>& lines, const std::string& title, const Track& track) {
    lines.push_back(title + ": length " + swiftDescription(track.length) + ", loop " +
                    swiftDescription(track.loop.loopDuration) + " x " + std::to_string(track.loop.numberOfLoops) +
                    ", " + std::to_string(track.events.size()) + " events");
    for (const auto& e : track.events) lines.push_back(eventText(e));
}
}  // namespace

void CAShow(void* object) {
    std::vector<std::string> lines;
    {
        auto lock = locked();
        // The object is searched for as a sequence and then as a track, so an unknown pointer gets
        // a message instead of being followed.
        if (Sequence* sequence = store().sequence(object)) {
            lines.push_back("MusicSequence: " + std::to_string(sequence->tracks.size()) + " tracks, resolution " +
                            std::to_string(sequence->resolution));
            showTrack(lines, "tempo track", *sequence->tempo);
            for (std::size_t i = 0; i < sequence->tracks.size(); ++i)
                showTrack(lines, "track " + std::to_string(i), *sequence->tracks[i]);
        } else if (Track* track = store().track(object)) {
            showTrack(lines, "MusicTrack", *track);
        } else {
            lines.push_back("CAShow: not a sequence or track");
        }
    }
    // Logging happens outside the lock, so slow output does not hold up other threads using the
    // store.
    for (const auto& line : lines) os_log_with_type(OS_LOG_DEFAULT(), OSLogType::defaultType, line);
}
