#include "brindle/midi/BRMIDIListener.hpp"

#include "brindle/midi/BRMIDILog.hpp"

void BRMIDIListener::receivedMIDINoteOn(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDINoteOff(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIController(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIAftertouch(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIAftertouch(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIPitchWheel(std::uint16_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDIProgramChange(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDISystemCommand(const std::vector<std::uint8_t>&, MIDIPortID, MIDITimeStamp) {}
void BRMIDIListener::receivedMIDISetupChange() {}

void BRMIDIListener::receivedMIDIPropertyChange(const MIDIObjectPropertyChangeNotification&) {
    logMIDI("MIDI Property Has Changed.");
}

void BRMIDIListener::receivedMIDINotification(const MIDINotification&) { logMIDI("MIDI Notification received."); }
