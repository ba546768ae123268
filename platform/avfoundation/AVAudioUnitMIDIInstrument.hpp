#pragma once
// A music-device unit as a node. Its note and controller calls send music-device events that
// reach the unit at the start of its next render.
#include <cstdint>

#include "platform/avfoundation/AVAudioUnit.hpp"

class AVAudioUnitMIDIInstrument : public AVAudioUnit {
public:
    using AVAudioUnit::AVAudioUnit;
    std::string description() const override { return describe("AVAudioUnitMIDIInstrument"); }

    void startNote(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel);
    void stopNote(std::uint8_t note, std::uint8_t channel);
    void sendController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel);
    void sendPitchBend(std::uint16_t pitchbend, std::uint8_t channel);
    void sendPressure(std::uint8_t pressure, std::uint8_t channel);
    void sendPressureForKey(std::uint8_t key, std::uint8_t value, std::uint8_t channel);
    void sendProgramChange(std::uint8_t program, std::uint8_t channel);
    void sendMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void sendMIDIEvent(std::uint8_t status, std::uint8_t data1);
};
