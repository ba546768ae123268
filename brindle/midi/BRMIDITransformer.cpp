/*
 * Passes events through unchanged and logs each call; subclasses override it to filter.
 */
#include "brindle/midi/BRMIDITransformer.hpp"

#include "brindle/internals/BRLog.hpp"

std::vector<BRMIDIEvent> BRMIDITransformer::transform(const std::vector<BRMIDIEvent>& eventList) {
    BRLog("MIDI Transformer called", BRLogHandle::midi());
    return eventList;
}
