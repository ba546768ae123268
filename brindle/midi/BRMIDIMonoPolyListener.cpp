/*
 * Follows the mono and poly controller messages, from whatever channel or port, and reports real
 * changes of mode.
 */
#include "brindle/midi/BRMIDIMonoPolyListener.hpp"

#include "brindle/midi/BRMIDIControl.hpp"

void BRMIDIMonoPolyListener::receivedMIDIController(std::uint8_t controller, std::uint8_t, std::uint8_t, MIDIPortID,
                                                    MIDITimeStamp) {
    // A repeated 126 while monoMode is true does nothing; monoMode is set before monoPolyChange(),
    // so the handler sees the new mode.
    if (controller == static_cast<std::uint8_t>(BRMIDIControl::monoOperation) && !monoMode) {
        monoMode = true;
        monoPolyChange();
    } else if (controller == static_cast<std::uint8_t>(BRMIDIControl::polyOperation) && monoMode) {
        monoMode = false;
        monoPolyChange();
    }
}
