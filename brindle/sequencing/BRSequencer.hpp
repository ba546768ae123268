#pragma once
// The framework's own multi-track sequencer: an ordered list of sequencer tracks, usually one per
// target instrument, started, stopped, positioned and edited together, and filled from a
// standard MIDI file one file track per sequencer track (raw channel events of three or more
// bytes at their beats; a track's length is the position of its last meta event, and every track
// then takes the smallest length). All on the caller's thread; timing lives in each track's unit.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "brindle/midi/midifile/BRMIDIFile.hpp"
#include "brindle/sequencing/BRSequencerTrack.hpp"
#include "platform/foundation/URL.hpp"

class BRSequencer {
public:
    // No list logs that tracks must be added later; an empty list logs nothing.
    explicit BRSequencer(const std::optional<std::vector<std::shared_ptr<BRNode>>>& targetNodes = std::nullopt);
    explicit BRSequencer(const std::shared_ptr<BRNode>& targetNode);
    BRSequencer(const URL& fromURL, const std::optional<std::vector<std::shared_ptr<BRNode>>>& targetNodes);
    virtual ~BRSequencer() = default;

    std::vector<std::shared_ptr<BRSequencerTrack>> tracks;

    virtual double tempo() const;
    virtual void setTempo(double bpm);
    // The smallest length among the tracks.
    virtual double length() const;
    virtual void setLength(double beats);
    virtual bool loopEnabled() const;
    virtual void setLoopEnabled(bool enabled);
    virtual bool isPlaying() const;

    virtual void play();
    virtual void playFromStart();
    virtual void playAfterDelay(double beats);
    virtual void stop();
    virtual void rewind();
    virtual void load(const URL& midiFileURL);
    virtual void load(const BRMIDIFile& midiFile);
    virtual void add(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double position,
                     double duration, std::int64_t trackIndex);
    virtual void add(const BRMIDIEvent& event, double position, std::int64_t trackIndex);
    virtual void clear();
    virtual void seek(double beat);
    virtual void pause();
    virtual std::shared_ptr<BRSequencerTrack> getTrackFor(const std::shared_ptr<BRNode>& node) const;
    virtual std::shared_ptr<BRSequencerTrack> addTrack(const std::shared_ptr<BRNode>& node);

private:
    template <class F>
    void forEachUnit(F&& f) const;
    bool checkIndex(std::int64_t trackIndex) const;
};
