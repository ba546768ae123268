/*
 * Forwards a node's note calls and incoming MIDI messages to a hosted instrument unit, one unit
 * call for each. The constructor stores the unit, attaches it to the engine and publishes it as
 * the node's audio. Later calls fetch it again through `unit()`, so a cleared instrument takes
 * effect at the next call.
 */
#include "brindle/hosting/BRAudioUnitInstrument.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"

BRAudioUnitInstrument::BRAudioUnitInstrument(std::shared_ptr<AVAudioUnitMIDIInstrument> audioUnit) {
    setMidiInstrument(audioUnit);
    if (audioUnit) {
        // AVAudioEngine connects only nodes attached to it, so the unit joins the engine before
        // the node offers it as its audio.
        BRManager::engine()->attach(audioUnit);
        setAvAudioUnit(audioUnit);
        setAvAudioNode(audioUnit);
        setName(audioUnit->name());
    }
}

std::shared_ptr<AVAudioUnitMIDIInstrument> BRAudioUnitInstrument::unit() const {
    auto u = midiInstrument();
    if (!u) BRLog("no midiInstrument exists");
    return u;
}

// The per-note adjustment is dropped: `startNote` gets only note, velocity and channel.
void BRAudioUnitInstrument::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double) {
    if (auto u = unit()) u->startNote(noteNumber, velocity, channel);
}

// Releases on channel 0; a note started on another channel needs the overload that names it.
void BRAudioUnitInstrument::stop(std::uint8_t noteNumber) { stop(noteNumber, 0, 0); }

void BRAudioUnitInstrument::stop(std::uint8_t noteNumber, std::uint8_t channel, MIDITimeStamp) {
    if (auto u = unit()) u->stopNote(noteNumber, channel);
}

void BRAudioUnitInstrument::receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                                   MIDIPortID, MIDITimeStamp) {
    if (auto u = unit()) u->sendController(controller, value, channel);
}

void BRAudioUnitInstrument::receivedMIDIAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, std::uint8_t channel,
                                                   MIDIPortID, MIDITimeStamp) {
    if (auto u = unit()) u->sendPressureForKey(noteNumber, pressure, channel);
}

void BRAudioUnitInstrument::receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID,
                                                   MIDITimeStamp) {
    if (auto u = unit()) u->sendPressure(pressure, channel);
}

void BRAudioUnitInstrument::receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel, MIDIPortID,
                                                   MIDITimeStamp) {
    if (auto u = unit()) u->sendPitchBend(pitchWheelValue, channel);
}
