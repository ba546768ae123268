/*
 * Holds the listener's default reactions: incoming messages and setup changes are dropped
 * silently, while property changes and other notifications leave a line in the MIDI log.
 */
#include "brindle/midi/BRMIDIListener.hpp"

#include "brindle/internals/BRLog.hpp"

void BRMIDIListener::receivedMIDINoteOn(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDINoteOff(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIController(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIAftertouch(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
// This overload has no note number; one parameter fewer is all that tells it from the polyphonic
// one above.
void BRMIDIListener::receivedMIDIAftertouch(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIPitchWheel(std::uint16_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIProgramChange(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDISystemCommand(const std::vector<std::uint8_t>&, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDISetupChange() {}

// The line logged is fixed text, so it doesn't tell which object or property changed; a listener
// that needs this must override the call and read the argument.
void BRMIDIListener::receivedMIDIPropertyChange(const MIDIObjectPropertyChangeNotification&) {
    BRLog("MIDI Property Has Changed.", BRLogHandle::midi());
}

void BRMIDIListener::receivedMIDINotification(const MIDINotification&) { BRLog("MIDI Notification received.", BRLogHandle::midi()); }
