/*
 * The flag flips before the hook is called, so an override reads the new state; a controller
 * asking for the state already held does nothing.
 */
#include "brindle/midi/BRMIDIOMNIListener.hpp"

#include "brindle/midi/BRMIDIControl.hpp"

void BRMIDIOMNIListener::receivedMIDIController(std::uint8_t controller, std::uint8_t, std::uint8_t, MIDIPortID,
                                                MIDITimeStamp) {
    if (controller == static_cast<std::uint8_t>(BRMIDIControl::omniModeOn) && !omniMode) {
        omniMode = true;
        omniStateChange();
    } else if (controller == static_cast<std::uint8_t>(BRMIDIControl::omniModeOff) && omniMode) {
        omniMode = false;
        omniStateChange();
    }
}
