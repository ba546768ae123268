#include "brindle/midi/BRMIDITransformer.hpp"

#include "brindle/midi/BRMIDILog.hpp"

std::vector<BRMIDIEvent> BRMIDITransformer::transform(const std::vector<BRMIDIEvent>& eventList) {
    logMIDI("MIDI Transformer called");
    return eventList;
}
