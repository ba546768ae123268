#pragma once
// A track chunk seen as MIDI events with positions in beats, and its meta events.
#include <optional>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIEvent.hpp"
#include "brindle/midi/BRMIDIMetaEvent.hpp"
#include "brindle/midi/midifile/MIDIFileTrackChunk.hpp"

struct BRMIDIFileTrack {
    MIDIFileTrackChunk chunk;

    // Every event that is not a meta event.
    std::vector<BRMIDIEvent> events() const;
    // The events with a channel status.
    std::vector<BRMIDIEvent> channelEvents() const;
    std::vector<BRMIDIMetaEvent> metaEvents() const;
    // The position of the last meta event (normally End of Track); 0 without one.
    double length() const;
    // The text of the first Track Name event; none when there is none or it is not UTF-8.
    std::optional<std::string> name() const;
};
