#pragma once
// A MIDI instrument that makes no sound: each note, controller, aftertouch and pitch-wheel
// message that reaches it becomes one call of `callback` with the three bytes of the message
// (status, data 1, data 2), on the MIDI receive thread. Program changes produce no call. The
// bytes are MIDI bytes: the channel is kept to 0-15, data to 7 bits, and the pitch wheel comes as
// its low and high 7 bits.
#include <functional>
#include <memory>
#include <mutex>

#include "brindle/midi/nodes/BRMIDIInstrument.hpp"

class BRMIDICallbackInstrument : public BRMIDIInstrument {
public:
    using Callback = std::function<void(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)>;

    // The node's output is a mixer without inputs in the shared engine: silence.
    explicit BRMIDICallbackInstrument(const std::string& midiInputName = "Brindle MIDI Instrument",
                                      Callback callback = nullptr);

    Callback callback() const;
    // Takes effect with the next message.
    void setCallback(Callback callback);

    void start(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDITimeStamp offset) override;
    void stop(std::uint8_t noteNumber, std::uint8_t channel, MIDITimeStamp offset) override;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, std::uint8_t channel,
                                MIDIPortID portID, MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;

    using BRMIDIInstrument::receivedMIDINoteOn;
    using BRMIDIInstrument::receivedMIDIProgramChange;
    using BRMIDIInstrument::stop;

private:
    void send(std::uint8_t status, std::uint8_t channel, std::uint8_t data1, std::uint8_t data2) const;

    mutable std::mutex callbackMutex_;
    std::shared_ptr<const Callback> callback_;
};
