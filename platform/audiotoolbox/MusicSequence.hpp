#pragma once
// The system sequencer: music sequences of typed-event tracks with a tempo track, event iterators,
// Standard MIDI File load and export, and the player (MusicPlayer.hpp) that sends a sequence's
// events to MIDI endpoints on its own thread.
//
// Decided here:
// - Handles are never reused within a process: a call with a disposed sequence, track or
//   iterator answers an error status (kAudioToolboxErr_... or kAudio_ParamError), never touches
//   freed memory.
// - One lock guards every sequence, track and iterator; callers and the player threads take it
//   for each call. Event payload pointers handed out by the iterator stay valid until the track
//   is next changed.
// - A track holds its events in time order; events at equal times keep the order they were added
//   in. Event types 3 (extended tempo), 5 (meta), 6 (note with duration), 7 (channel message)
//   and 8 (raw data) are stored; the payload layouts are the structs below.
// - Track length (property 5): every New...Event call stretches it to the event's end (a note's
//   time plus its duration); `MusicTrackMerge` stretches it to cover the merged range;
//   `MusicTrackCopyInsert` lengthens it by the inserted range when later events moved, and
//   otherwise stretches it to cover that range. `MusicTrackClear` leaves it.
// - Ranges are half open: [start, end).
// - Loop info (property 0): a duration of 0 plays the track once; otherwise the track's events
//   in [0, duration) repeat `numberOfLoops` times (0: for ever) and the events at or after the
//   duration follow the last pass (never, when it loops for ever).
// - Time resolution (property 6): the sequence's ticks per quarter note, 480 until a file with
//   another division is loaded. It can be read on any track and set on none.
// - The tempo map: extended-tempo events of the tempo track; 120 BPM before the first of them.
// - There is no audio graph behind a sequence: `MusicTrackSetDestNode` answers
//   kAudioToolboxErr_IllegalTrackDestination.
// - Files: `MusicSequenceFileLoad` adds the file's tracks to the sequence and its tempo and
//   time-signature events to the tempo track; a file that cannot be read answers
//   kAudio_FileNotFoundError (-43), one that is damaged or of another kind (format 2, SMPTE
//   division) answers kAudioFileInvalidFileError ('dta?') and leaves the sequence untouched.
//   In format 1 the first chunk is the tempo track unless it holds channel messages.
//   `MusicSequenceFileCreateData` writes format 1 at the given resolution (480 when 0).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/coremidi/CoreMIDI.hpp"
#include "platform/foundation/URL.hpp"

struct OpaqueMusicSequence;
struct OpaqueMusicTrack;
struct OpaqueMusicEventIterator;
using MusicSequence = OpaqueMusicSequence*;
using MusicTrack = OpaqueMusicTrack*;
using MusicEventIterator = OpaqueMusicEventIterator*;
using MusicTimeStamp = double;
using MusicEventType = std::uint32_t;
using AUNode = std::int32_t;

constexpr MusicEventType kMusicEventType_NULL = 0;
constexpr MusicEventType kMusicEventType_ExtendedTempo = 3;
constexpr MusicEventType kMusicEventType_Meta = 5;
constexpr MusicEventType kMusicEventType_MIDINoteMessage = 6;
constexpr MusicEventType kMusicEventType_MIDIChannelMessage = 7;
constexpr MusicEventType kMusicEventType_MIDIRawData = 8;

constexpr std::uint32_t kSequenceTrackProperty_LoopInfo = 0;
constexpr std::uint32_t kSequenceTrackProperty_TrackLength = 5;
constexpr std::uint32_t kSequenceTrackProperty_TimeResolution = 6;

constexpr std::uint32_t kMusicSequenceFile_MIDIType = 0x6D696469;  // 'midi'
constexpr std::uint32_t kMusicSequenceFileFlags_Default = 0;
constexpr std::uint32_t kMusicSequenceFileFlags_EraseFile = 1;
constexpr std::uint32_t kMusicSequenceLoadSMF_ChannelsToTracks = 1;

constexpr OSStatus kAudioToolboxErr_InvalidSequenceType = -10846;
constexpr OSStatus kAudioToolboxErr_TrackIndexError = -10859;
constexpr OSStatus kAudioToolboxErr_TrackNotFound = -10858;
constexpr OSStatus kAudioToolboxErr_EndOfTrack = -10857;
constexpr OSStatus kAudioToolboxErr_StartOfTrack = -10856;
constexpr OSStatus kAudioToolboxErr_IllegalTrackDestination = -10855;
constexpr OSStatus kAudioToolboxErr_NoSequence = -10854;
constexpr OSStatus kAudioToolboxErr_InvalidEventType = -10853;
constexpr OSStatus kAudioToolboxErr_InvalidPlayerState = -10852;

struct ExtendedTempoEvent {
    double bpm;
};
struct MIDINoteMessage {
    std::uint8_t channel;
    std::uint8_t note;
    std::uint8_t velocity;
    std::uint8_t releaseVelocity;
    float duration;
};
struct MIDIChannelMessage {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint8_t reserved;
};
// Variable size: `dataLength` bytes follow from `data`.
struct MIDIMetaEvent {
    std::uint8_t metaEventType;
    std::uint8_t unused1;
    std::uint8_t unused2;
    std::uint8_t unused3;
    std::uint32_t dataLength;
    std::uint8_t data[1];
};
// Variable size: `length` bytes follow from `data`.
struct MIDIRawData {
    std::uint32_t length;
    std::uint8_t data[1];
};
struct MusicTrackLoopInfo {
    MusicTimeStamp loopDuration;
    std::int32_t numberOfLoops;
};

constexpr std::size_t kMIDIMetaEventHeaderSize = 8;
constexpr std::size_t kMIDIRawDataHeaderSize = 4;

// Sequences and tracks.
OSStatus NewMusicSequence(MusicSequence* outSequence);
OSStatus DisposeMusicSequence(MusicSequence sequence);
OSStatus MusicSequenceNewTrack(MusicSequence sequence, MusicTrack* outTrack);
OSStatus MusicSequenceDisposeTrack(MusicSequence sequence, MusicTrack track);
OSStatus MusicSequenceGetTrackCount(MusicSequence sequence, UInt32* outCount);
OSStatus MusicSequenceGetIndTrack(MusicSequence sequence, UInt32 index, MusicTrack* outTrack);
OSStatus MusicSequenceGetTempoTrack(MusicSequence sequence, MusicTrack* outTrack);
OSStatus MusicTrackGetSequence(MusicTrack track, MusicSequence* outSequence);

// The tempo map.
OSStatus MusicSequenceGetSecondsForBeats(MusicSequence sequence, MusicTimeStamp beats, Float64* outSeconds);
OSStatus MusicSequenceGetBeatsForSeconds(MusicSequence sequence, Float64 seconds, MusicTimeStamp* outBeats);

// Event writers.
OSStatus MusicTrackNewMIDINoteEvent(MusicTrack track, MusicTimeStamp time, const MIDINoteMessage* message);
OSStatus MusicTrackNewMIDIChannelEvent(MusicTrack track, MusicTimeStamp time, const MIDIChannelMessage* message);
OSStatus MusicTrackNewMIDIRawDataEvent(MusicTrack track, MusicTimeStamp time, const MIDIRawData* rawData);
OSStatus MusicTrackNewMetaEvent(MusicTrack track, MusicTimeStamp time, const MIDIMetaEvent* metaEvent);
OSStatus MusicTrackNewExtendedTempoEvent(MusicTrack track, MusicTimeStamp time, Float64 bpm);

// Track edits and properties.
OSStatus MusicTrackClear(MusicTrack track, MusicTimeStamp startTime, MusicTimeStamp endTime);
OSStatus MusicTrackMerge(MusicTrack sourceTrack, MusicTimeStamp sourceStartTime, MusicTimeStamp sourceEndTime,
                         MusicTrack destTrack, MusicTimeStamp destInsertTime);
OSStatus MusicTrackCopyInsert(MusicTrack sourceTrack, MusicTimeStamp sourceStartTime, MusicTimeStamp sourceEndTime,
                              MusicTrack destTrack, MusicTimeStamp destInsertTime);
OSStatus MusicTrackSetProperty(MusicTrack track, std::uint32_t propertyID, const void* data, UInt32 length);
OSStatus MusicTrackGetProperty(MusicTrack track, std::uint32_t propertyID, void* outData, UInt32* ioLength);
OSStatus MusicTrackSetDestNode(MusicTrack track, AUNode node);
OSStatus MusicTrackSetDestMIDIEndpoint(MusicTrack track, MIDIEndpointRef endpoint);
OSStatus MusicTrackGetDestMIDIEndpoint(MusicTrack track, MIDIEndpointRef* outEndpoint);

// Event iterators. A new iterator stands on the track's first event.
OSStatus NewMusicEventIterator(MusicTrack track, MusicEventIterator* outIterator);
OSStatus DisposeMusicEventIterator(MusicEventIterator iterator);
// Stands on the first event at or after the time (past the end when there is none).
OSStatus MusicEventIteratorSeek(MusicEventIterator iterator, MusicTimeStamp time);
OSStatus MusicEventIteratorNextEvent(MusicEventIterator iterator);
OSStatus MusicEventIteratorPreviousEvent(MusicEventIterator iterator);
OSStatus MusicEventIteratorHasCurrentEvent(MusicEventIterator iterator, bool* outHasCurrentEvent);
OSStatus MusicEventIteratorHasNextEvent(MusicEventIterator iterator, bool* outHasNextEvent);
OSStatus MusicEventIteratorHasPreviousEvent(MusicEventIterator iterator, bool* outHasPreviousEvent);
// Any out pointer may be null.
OSStatus MusicEventIteratorGetEventInfo(MusicEventIterator iterator, MusicTimeStamp* outTimeStamp,
                                        MusicEventType* outEventType, const void** outEventData,
                                        UInt32* outEventDataSize);
// Replaces the current event's type and payload (same time, same place in the track).
OSStatus MusicEventIteratorSetEventInfo(MusicEventIterator iterator, MusicEventType type, const void* eventData);
// Moves the current event to a new time (it goes after the events already at that time).
OSStatus MusicEventIteratorSetEventTime(MusicEventIterator iterator, MusicTimeStamp time);
// Deletes the current event; the next one becomes current.
OSStatus MusicEventIteratorDeleteEvent(MusicEventIterator iterator);

// Standard MIDI Files.
OSStatus MusicSequenceFileLoad(MusicSequence sequence, const URL& fileURL, std::uint32_t fileTypeHint,
                               std::uint32_t flags);
OSStatus MusicSequenceFileLoadData(MusicSequence sequence, const std::vector<std::uint8_t>& data,
                                   std::uint32_t fileTypeHint, std::uint32_t flags);
OSStatus MusicSequenceFileCreateData(MusicSequence sequence, std::uint32_t fileType, std::uint32_t flags,
                                     std::int16_t resolution, std::vector<std::uint8_t>* outData);

// Prints the sequence's tracks and events to the log (default handle), one record per line.
void CAShow(void* object);
