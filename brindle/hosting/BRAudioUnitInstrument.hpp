#pragma once
// A hosted music-device unit as a playable node: the unit is attached to the shared engine and is
// the node's audio; notes from code and the notes, controllers, aftertouch and pitch bend that
// reach the node's MIDI destination go to the unit on the calling thread. With no unit (the
// field cleared) each of them logs "no midiInstrument exists" and sends nothing.
#include <memory>

#include "brindle/midi/nodes/BRMIDIInstrument.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"

class BRAudioUnitInstrument : public BRMIDIInstrument {
public:
    // Make it with BRPolyphonicNode::make<BRAudioUnitInstrument>(unit).
    explicit BRAudioUnitInstrument(std::shared_ptr<AVAudioUnitMIDIInstrument> audioUnit);

    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) override;
    void stop(std::uint8_t noteNumber) override;
    void stop(std::uint8_t noteNumber, std::uint8_t channel, MIDITimeStamp offset) override;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, std::uint8_t channel,
                                MIDIPortID portID, MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;

    using BRMIDIInstrument::play;

private:
    // The unit, or null after logging its absence.
    std::shared_ptr<AVAudioUnitMIDIInstrument> unit() const;
};
