/*
 * Keeps a music sequence, the player bound to it and a list of track wrappers in step while tracks
 * are loaded, added, looped and deleted. Loading clears the old content, reads the file into the
 * same sequence and wraps the tracks found there; merging a file goes through a temporary
 * sequencer and copies notes. The list and the sequence both record the same tracks, so code that
 * disposes of a track must also drop its wrapper. Loop settings are handed to the tracks one by
 * one, which is why looping is set again after a load or merge.
 */
#include "brindle/sequencing/BRAppleSequencer.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/NSBundle.hpp"

// A handle that could not be made stays null, and later methods test for that. sequencePointer_ is
// a second copy of the handle, used by debug(); setSequence does not move it.
BRAppleSequencer::BRAppleSequencer() {
    if (NewMusicSequence(&sequence_) != noErr) sequence_ = nullptr;
    sequencePointer_ = sequence_;
    if (NewMusicPlayer(&musicPlayer_) != noErr) musicPlayer_ = nullptr;
    if (musicPlayer_) MusicPlayerSetSequence(musicPlayer_, sequence_);
}

BRAppleSequencer::BRAppleSequencer(const std::string& filename) : BRAppleSequencer() { loadMIDIFile(filename); }

BRAppleSequencer::BRAppleSequencer(const URL& fromURL) : BRAppleSequencer() { loadMIDIFile(fromURL); }

// The player goes first, so it is no longer bound to the sequence when that is taken apart. Tracks
// go before the sequence because disposing of a track needs it. Handles passed in through the
// setters are disposed of here too.
BRAppleSequencer::~BRAppleSequencer() {
    BRLog("deinit:");
    if (musicPlayer_) DisposeMusicPlayer(musicPlayer_);
    if (sequence_) {
        for (const auto& track : tracks_)
            if (track && track->internalMusicTrack()) MusicSequenceDisposeTrack(sequence_, track->internalMusicTrack());
        DisposeMusicSequence(sequence_);
    }
}

void BRAppleSequencer::toggleLoop() {
    if (loopEnabled())
        disableLooping();
    else
        enableLooping();
}

// The loop covers the longest track as it is now. Tracks added later are left out until this runs
// again.
void BRAppleSequencer::enableLooping() {
    setLoopInfo(length(), 0);
    setLoopEnabled(true);
}

void BRAppleSequencer::enableLooping(const BRDuration& loopLength) {
    setLoopInfo(loopLength, 0);
    setLoopEnabled(true);
}

void BRAppleSequencer::disableLooping() {
    setLoopInfo(BRDuration(0, 60), 0);
    // Must come after setLoopInfo, which switches the flag on; in the other order looping would
    // still read as enabled.
    setLoopEnabled(false);
}

void BRAppleSequencer::setLoopInfo(const BRDuration& duration, int numberOfLoops) {
    for (const auto& track : tracks()) track->setLoopInfo(duration, numberOfLoops);
    setLoopEnabled(true);
}

void BRAppleSequencer::setLength(const BRDuration& length) {
    for (const auto& track : tracks()) track->setLength(length);
    // The tempo track is not among tracks(), so its length is set separately.
    if (MusicTrack tempo = tempoTrack()) {
        MusicTimeStamp beats = length.beats;
        MusicTrackSetProperty(tempo, kSequenceTrackProperty_TrackLength, &beats, sizeof beats);
    }
}

// Tracks of 8, 16 and 12 beats give 16; no tracks give 0. The tempo is the one at the play
// position, so it can change as the player moves while the beats stay the same.
BRDuration BRAppleSequencer::length() {
    double longest = 0;
    for (const auto& track : tracks()) longest = std::max(longest, track->length());
    return BRDuration(longest, tempo());
}

std::uint32_t BRAppleSequencer::trackCount() {
    UInt32 count = 0;
    if (!sequence_ || MusicSequenceGetTrackCount(sequence_, &count) != noErr) return 0;
    return count;
}

void BRAppleSequencer::loadMIDIFile(const std::string& filename) {
    auto path = NSBundle::mainBundle().pathForResource(filename, "mid");
    if (!path) {
        BRLog("No midi file found");
        return;
    }
    loadMIDIFile(URL::fileURLWithPath(*path));
}

void BRAppleSequencer::loadMIDIFile(const URL& fromURL) {
    // With no sequence this just empties the list: there is nothing to dispose of, and trackCount
    // answers 0.
    if (!sequence_) {
        clearSequenceContent();
        wrapSequenceTracks();
        return;
    }
    // Read into a sequence of its own first: a file that cannot be read keeps what we have.
    OSStatus status = kAudioToolboxErr_NoSequence;
    MusicSequence trial = nullptr;
    if (NewMusicSequence(&trial) == noErr) {
        status = MusicSequenceFileLoad(trial, fromURL, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_Default);
        DisposeMusicSequence(trial);
    }
    const bool readable = status == noErr;
    if (readable) {
        clearSequenceContent();
        // The file is read a second time, now into the kept sequence, because the player is bound
        // to that handle. If this read fails the old content is already gone; the failure is
        // logged and whatever tracks arrived are wrapped.
        status = MusicSequenceFileLoad(sequence_, fromURL, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_Default);
    }
    if (status != noErr)
        BRLog("error reading midi file url: file://" + fromURL.path() + ", read status: " + std::to_string(status));
    if (!readable) return;
    wrapSequenceTracks();
}

// The temporary sequencer disposes of its own tracks on return, so notes are copied, not handles.
// After a failed load it has no tracks and nothing is added.
void BRAppleSequencer::addMIDIFileTracks(const std::string& filename, bool useExistingSequencerLength) {
    BRAppleSequencer source;
    source.loadMIDIFile(filename);
    addMusicTrackNoteData(source, useExistingSequencerLength);
}

void BRAppleSequencer::addMIDIFileTracks(const URL& url, bool useExistingSequencerLength) {
    BRAppleSequencer source;
    source.loadMIDIFile(url);
    addMusicTrackNoteData(source, useExistingSequencerLength);
}

void BRAppleSequencer::addMusicTrackNoteData(BRAppleSequencer& from, bool useExistingSequencerLength) {
    if (isPlaying()) {
        BRLog("Can't add tracks during playback");
        return;
    }
    // Taken before the first newTrack, since length() would then count the added tracks. With 16
    // beats here and a 32-beat source, useExistingSequencerLength sets the new tracks to 16.
    const BRDuration oldLength = length();
    for (const auto& source : from.tracks()) {
        auto notes = source->getMIDINoteData();
        if (notes.empty()) continue;
        if (auto track = newTrack("Unnamed")) {
            track->replaceMIDINoteData(notes);
            if (useExistingSequencerLength) track->setLength(oldLength);
        }
    }
    // Brings the new tracks into the loop, which now spans the full length, even if a shorter loop
    // was set before.
    if (loopEnabled()) enableLooping();
}

// Appends to the present list, so that list must be cleared first, as loadMIDIFile does; tracks
// already wrapped would otherwise appear twice.
void BRAppleSequencer::wrapSequenceTracks() {
    const std::uint32_t count = trackCount();
    auto list = tracks();
    for (std::uint32_t i = 0; i < count; ++i) {
        MusicTrack track = nullptr;
        if (MusicSequenceGetIndTrack(sequence_, i, &track) != noErr || !track) continue;
        list.push_back(std::make_shared<BRMusicTrack>(track, "InitializedTrack"));
    }
    setTracks(std::move(list));
    if (loopEnabled()) enableLooping();
}

void BRAppleSequencer::clearSequenceContent() {
    if (sequence_) {
        if (MusicTrack tempo = tempoTrack()) {
            // length() is measured from the tracks, so this has to run before they are disposed
            // of. The second pass goes by event type, not by position.
            MusicTrackClear(tempo, 0, length().beats);
            deleteTempoTrackEvents(true, true);
        }
        for (const auto& track : tracks())
            if (track->internalMusicTrack()) MusicSequenceDisposeTrack(sequence_, track->internalMusicTrack());
    }
    setTracks({});
}

std::shared_ptr<BRMusicTrack> BRAppleSequencer::newTrack(const std::string& name) {
    if (!sequence_) return nullptr;
    MusicTrack track = nullptr;
    if (MusicSequenceNewTrack(sequence_, &track) != noErr || !track) return nullptr;
    auto wrapper = std::make_shared<BRMusicTrack>(track, name);
    auto list = tracks();
    list.push_back(wrapper);
    setTracks(std::move(list));
    return wrapper;
}

void BRAppleSequencer::deleteTrack(int trackIndex) {
    if (isPlaying()) {
        BRLog("Can't delete sequencer track during playback");
        return;
    }
    // The index counts wrappers in this list. Deleting 1 of three tracks moves the old 2 down to
    // 1, so indexes kept by a caller shift.
    const auto& list = tracks();
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= list.size() || !list[trackIndex]->internalMusicTrack()) {
        BRLog("Can't get track for index");
        return;
    }
    if (!sequence_) {
        BRLog("Can't get sequence");
        return;
    }
    auto remaining = list;
    MusicSequenceDisposeTrack(sequence_, remaining[trackIndex]->internalMusicTrack());
    remaining.erase(remaining.begin() + trackIndex);
    setTracks(std::move(remaining));
}

void BRAppleSequencer::clearRange(const BRDuration& start, const BRDuration& duration) {
    for (const auto& track : tracks()) track->clearRange(start, duration);
}

// Reaches the tracks present now; one added later needs this call again.
void BRAppleSequencer::setGlobalMIDIOutput(MIDIEndpointRef endpoint) {
    for (const auto& track : tracks()) track->setMIDIOutput(endpoint);
}

std::optional<std::vector<std::uint8_t>> BRAppleSequencer::genData() {
    if (!sequence_) return std::nullopt;
    std::vector<std::uint8_t> data;
    if (MusicSequenceFileCreateData(sequence_, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_EraseFile, 480,
                                    &data) != noErr) {
        BRLog("error creating MusicSequence Data");
        return std::nullopt;
    }
    if (data.empty()) return std::nullopt;
    return data;
}

void BRAppleSequencer::debug() {
    if (sequencePointer_) CAShow(sequencePointer_);
}
