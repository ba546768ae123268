#pragma once
// One track of the system sequencer, written and read in beats, with an init track that keeps a
// snapshot of the track's first content so that it can be reset to it. Failures are log lines;
// nothing throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/sequencing/BRDuration.hpp"
#include "brindle/sequencing/BRMIDINoteData.hpp"
#include "platform/audiotoolbox/MusicSequence.hpp"

class BRAppleSequencer;

// One event as the system track holds it. `data` stays valid while the track is not changed.
struct AppleMIDIEvent {
    MusicTimeStamp time = 0;
    MusicEventType type = kMusicEventType_NULL;
    const std::uint8_t* data = nullptr;
    UInt32 dataSize = 0;
};

struct MIDIProgramChangeEvent {
    MusicTimeStamp time = 0;
    std::uint8_t channel = 0;
    std::uint8_t number = 0;
};

class BRMusicTrack {
public:
    // Gets the iterator and the current event; answers true when it deleted that event (the walk
    // then stays, as the next event has become current).
    using MIDIEventHandler = std::function<bool(MusicEventIterator iterator, MusicTimeStamp time, MusicEventType type,
                                                const void* data, UInt32 dataSize)>;

    // A new track and its init track in a private sequencer, named by a track-name event.
    explicit BRMusicTrack(const std::string& name = "Unnamed");
    // Wraps a track of another sequence; the name event goes into it and its content up to its
    // length is copied into the init track.
    BRMusicTrack(MusicTrack musicTrack, const std::string& name);
    // As above with the init track in `sequencer`'s sequence, and no name event.
    BRMusicTrack(MusicTrack musicTrack, std::shared_ptr<BRAppleSequencer> sequencer);
    virtual ~BRMusicTrack() = default;
    BRMusicTrack(const BRMusicTrack&) = delete;
    BRMusicTrack& operator=(const BRMusicTrack&) = delete;

    virtual MusicTrack internalMusicTrack() const { return internalMusicTrack_; }
    virtual void setInternalMusicTrack(MusicTrack track) { internalMusicTrack_ = track; }
    virtual MusicTrack initMusicTrack() const { return initMusicTrack_; }
    virtual void setInitMusicTrack(MusicTrack track) { initMusicTrack_ = track; }
    virtual const std::string& name() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual std::shared_ptr<BRAppleSequencer> sequencer() const { return sequencer_; }
    virtual void setSequencer(std::shared_ptr<BRAppleSequencer> sequencer) { sequencer_ = std::move(sequencer); }
    virtual MusicTrack trackPointer() const { return trackPointer_; }
    virtual void setTrackPointer(MusicTrack track) { trackPointer_ = track; }
    virtual MusicTrack initTrackPointer() const { return initTrackPointer_; }
    virtual void setInitTrackPointer(MusicTrack track) { initTrackPointer_ = track; }

    virtual bool isNotEmpty();
    virtual double length() const;
    virtual double initLength() const;
    virtual bool isEmpty();

    virtual void setNodeOutput(AUNode node);
    virtual void setLoopInfo(const BRDuration& duration, int numberOfLoops);
    // Sets the length and shortens the notes that run past it.
    virtual void setLength(const BRDuration& length);
    virtual void setLengthSoft(const BRDuration& length);
    virtual void clear();
    virtual void clearMetaEvents();
    virtual void clearSysExEvents();
    virtual void clearHelper(MusicEventType eventType, const std::string& from);
    virtual void clearNote(std::uint8_t note);
    virtual void clearRange(const BRDuration& start, const BRDuration& duration);

    virtual void add(std::uint8_t noteNumber, std::uint8_t velocity, const BRDuration& position,
                     const BRDuration& duration, std::uint8_t channel = 0);
    virtual void add(const BRMIDINoteData& midiNoteData);
    virtual void replaceMIDINoteData(const std::vector<BRMIDINoteData>& with);
    virtual void addController(std::uint8_t controller, std::uint8_t value, const BRDuration& position,
                               std::uint8_t channel = 0);
    virtual void addAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, const BRDuration& position,
                               std::uint8_t channel = 0);
    virtual void addChannelAftertouch(std::uint8_t pressure, const BRDuration& position, std::uint8_t channel = 0);
    virtual void addSysEx(const std::vector<std::uint8_t>& data, const BRDuration& position);
    virtual void addPitchBend(long value, const BRDuration& position, std::uint8_t channel = 0);
    virtual void resetPitchBend(const BRDuration& position, std::uint8_t channel = 0);

    virtual std::vector<BRMIDINoteData> getMIDINoteData();
    virtual void copyAndMergeTo(BRMusicTrack& musicTrack);
    virtual std::shared_ptr<BRMusicTrack> copyOf();
    virtual void resetToInit();
    virtual void setMIDIOutput(MIDIEndpointRef endpoint);

    // Read-only views of the track's events, in track order.
    std::optional<std::vector<AppleMIDIEvent>> getRawEventData(std::optional<MusicEventType> ofType = std::nullopt);
    std::optional<std::vector<AppleMIDIEvent>> eventData() { return getRawEventData(); }
    std::optional<std::vector<AppleMIDIEvent>> noteData() { return getRawEventData(kMusicEventType_MIDINoteMessage); }
    std::vector<MIDIProgramChangeEvent> programChangeEvents();
    // One log line per event.
    void debug();

    static void iterateMusicTrack(MusicTrack track, const MIDIEventHandler& midiEventHandler);

private:
    void addChannelMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, const BRDuration& position);
    void writeName();
    void makeInitTrack();

    MusicTrack internalMusicTrack_ = nullptr;
    MusicTrack initMusicTrack_ = nullptr;
    std::string name_ = "Unnamed";
    std::shared_ptr<BRAppleSequencer> sequencer_;
    MusicTrack trackPointer_ = nullptr;
    MusicTrack initTrackPointer_ = nullptr;
};
