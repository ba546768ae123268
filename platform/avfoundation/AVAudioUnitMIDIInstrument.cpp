/*
 * Turns channel-voice calls into MIDI bytes for the node's music device: a helper puts its message
 * kind in the high four bits and the channel in the low four, then hands over to sendMIDIEvent.
 */
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"

#include "platform/audiotoolbox/AudioUnit.hpp"

void AVAudioUnitMIDIInstrument::sendMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    MusicDeviceMIDIEvent(audioUnit(), status, data1, data2, 0);
}
void AVAudioUnitMIDIInstrument::sendMIDIEvent(std::uint8_t status, std::uint8_t data1) {
    // A two-byte message travels with a zero in the second data place.
    MusicDeviceMIDIEvent(audioUnit(), status, data1, 0, 0);
}
void AVAudioUnitMIDIInstrument::startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) {
    sendMIDIEvent(0x90 | (channel & 0x0F), note, velocity);
}
void AVAudioUnitMIDIInstrument::stopNote(std::uint8_t note, std::uint8_t channel) {
    sendMIDIEvent(0x80 | (channel & 0x0F), note, 0);
}
void AVAudioUnitMIDIInstrument::sendController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel) {
    sendMIDIEvent(0xB0 | (channel & 0x0F), controller, value);
}
// The 14-bit bend goes out low seven bits first: the centre, 8192, becomes 0 and 64.
void AVAudioUnitMIDIInstrument::sendPitchBend(std::uint16_t bend, std::uint8_t channel) {
    sendMIDIEvent(0xE0 | (channel & 0x0F), bend & 0x7F, (bend >> 7) & 0x7F);
}
void AVAudioUnitMIDIInstrument::sendPressure(std::uint8_t pressure, std::uint8_t channel) {
    sendMIDIEvent(0xD0 | (channel & 0x0F), pressure);
}
void AVAudioUnitMIDIInstrument::sendPressureForKey(std::uint8_t key, std::uint8_t value, std::uint8_t channel) {
    sendMIDIEvent(0xA0 | (channel & 0x0F), key, value);
}
void AVAudioUnitMIDIInstrument::sendProgramChange(std::uint8_t program, std::uint8_t channel) {
    sendMIDIEvent(0xC0 | (channel & 0x0F), program);
}
