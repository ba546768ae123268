#pragma once
// The system sequencer: one music sequence and the player bound to it. Loads and exports
// Standard MIDI Files, keeps its tracks as `BRMusicTrack` wrappers, writes the tempo track's tempo
// and time-signature events, drives the player and converts between beats and seconds through
// the tempo map. Failures are log lines; nothing throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brindle/midi/midifile/BRTimeSignature.hpp"
#include "brindle/sequencing/BRDuration.hpp"
#include "brindle/sequencing/BRMusicTrack.hpp"
#include "platform/audiotoolbox/MusicPlayer.hpp"
#include "platform/audiotoolbox/MusicSequence.hpp"
#include "platform/foundation/URL.hpp"

class BRAppleSequencer {
public:
    BRAppleSequencer();
    // Loads the main bundle's resource `filename`.mid.
    explicit BRAppleSequencer(const std::string& filename);
    explicit BRAppleSequencer(const URL& fromURL);
    virtual ~BRAppleSequencer();
    BRAppleSequencer(const BRAppleSequencer&) = delete;
    BRAppleSequencer& operator=(const BRAppleSequencer&) = delete;

    virtual MusicSequence sequence() const { return sequence_; }
    virtual void setSequence(MusicSequence sequence) { sequence_ = sequence; }
    virtual MusicSequence sequencePointer() const { return sequencePointer_; }
    virtual void setSequencePointer(MusicSequence sequence) { sequencePointer_ = sequence; }
    virtual const std::vector<std::shared_ptr<BRMusicTrack>>& tracks() const { return tracks_; }
    virtual void setTracks(std::vector<std::shared_ptr<BRMusicTrack>> tracks) { tracks_ = std::move(tracks); }
    virtual MusicPlayer musicPlayer() const { return musicPlayer_; }
    virtual void setMusicPlayer(MusicPlayer player) { musicPlayer_ = player; }
    virtual bool loopEnabled() const { return loopEnabled_; }
    virtual void setLoopEnabled(bool enabled) { loopEnabled_ = enabled; }

    // Loop and length, over every track.
    virtual void preroll();
    virtual void toggleLoop();
    virtual void enableLooping();
    virtual void enableLooping(const BRDuration& loopLength);
    virtual void disableLooping();
    virtual void setLoopInfo(const BRDuration& duration, int numberOfLoops);
    virtual void setLength(const BRDuration& length);
    virtual BRDuration length();

    // Transport.
    virtual void setRate(double rate);
    virtual double rate();
    virtual void play();
    virtual void stop();
    virtual void rewind();
    virtual bool isPlaying();
    virtual void setTime(MusicTimeStamp time);
    virtual BRDuration currentPosition();
    virtual BRDuration currentRelativePosition();

    // Tempo and time signatures (the tempo track). Tempos are held to 10...280 BPM.
    virtual void setTempo(double bpm);
    virtual void addTempoEventAt(double tempo, const BRDuration& position);
    virtual double tempo();
    virtual std::vector<std::pair<MusicTimeStamp, double>> allTempoEvents();
    virtual double getTempo(MusicTimeStamp at);
    virtual std::vector<std::pair<MusicTimeStamp, BRTimeSignature>> allTimeSignatureEvents();
    virtual BRTimeSignature getTimeSignature(MusicTimeStamp at);
    virtual void addTimeSignatureEvent(MusicTimeStamp at, const BRTimeSignature& timeSignature,
                                       std::uint8_t ticksPerMetronomeClick, std::uint8_t thirtySecondNotesPerQuarter,
                                       bool clearExistingEvents);
    virtual std::uint32_t timeResolution();

    // Beats and seconds through the tempo map.
    virtual BRDuration duration(double seconds);
    virtual double seconds(const BRDuration& duration);

    virtual std::uint32_t trackCount();

    // Files.
    virtual void loadMIDIFile(const std::string& filename);
    virtual void loadMIDIFile(const URL& fromURL);
    virtual void addMIDIFileTracks(const std::string& filename, bool useExistingSequencerLength);
    virtual void addMIDIFileTracks(const URL& url, bool useExistingSequencerLength);
    virtual void addMusicTrackNoteData(BRAppleSequencer& from, bool useExistingSequencerLength);
    virtual void wrapSequenceTracks();
    virtual void clearSequenceContent();

    // Tracks. `newTrack` answers none when no track could be made.
    virtual std::shared_ptr<BRMusicTrack> newTrack(const std::string& name);
    virtual void deleteTrack(int trackIndex);
    virtual void clearRange(const BRDuration& start, const BRDuration& duration);
    virtual void setGlobalMIDIOutput(MIDIEndpointRef endpoint);

    // A Standard MIDI File of the sequence (format 1, 480 ticks per quarter note).
    virtual std::optional<std::vector<std::uint8_t>> genData();
    virtual void debug();

    // Grid positions around the position within the loop.
    virtual BRDuration nearestQuantizedPosition(double quantizationInBeats);
    virtual BRDuration previousQuantizedPosition(double quantizationInBeats);
    virtual BRDuration nextQuantizedPosition(double quantizationInBeats);
    virtual std::pair<BRDuration, BRDuration> surroundingQuantizedPositions(double quantizationInBeats);

private:
    MusicTrack tempoTrack() const;
    void deleteTempoTrackEvents(bool tempoEvents, bool timeSignatures);

    MusicSequence sequence_ = nullptr;
    MusicSequence sequencePointer_ = nullptr;
    std::vector<std::shared_ptr<BRMusicTrack>> tracks_;
    MusicPlayer musicPlayer_ = nullptr;
    bool loopEnabled_ = false;
};
