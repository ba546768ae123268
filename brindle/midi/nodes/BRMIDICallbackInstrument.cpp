/*
 * Turns the instrument's handler calls back into three raw bytes. The base class decodes an
 * incoming message and calls an override here; each override picks the status nibble and hands its
 * values to send, which masks them and calls the callback. The callback is shared between threads,
 * so reads and writes of its pointer take callbackMutex_.
 */
#include "brindle/midi/nodes/BRMIDICallbackInstrument.hpp"

#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"

BRMIDICallbackInstrument::BRMIDICallbackInstrument(const std::string& midiInputName, Callback callback)
    : BRMIDIInstrument(midiInputName) {
    setName(midiInputName);
    setCallback(std::move(callback));
    auto mixer = std::make_shared<AVAudioMixerNode>();
    setAvAudioNode(mixer);
    BRManager::engine()->attach(mixer);
}

BRMIDICallbackInstrument::Callback BRMIDICallbackInstrument::callback() const {
    std::lock_guard lock(callbackMutex_);
    return callback_ ? *callback_ : Callback();
}

void BRMIDICallbackInstrument::setCallback(Callback callback) {
    // An empty function is stored as a null pointer, so send has just one thing to test.
    auto next = callback ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(next);
}

void BRMIDICallbackInstrument::send(std::uint8_t status, std::uint8_t channel, std::uint8_t data1,
                                    std::uint8_t data2) const {
    std::shared_ptr<const Callback> current;
    {
        // Only the pointer is copied under the lock. The callback can then call setCallback
        // without deadlock, and it stays alive if replaced while it runs.
        std::lock_guard lock(callbackMutex_);
        current = callback_;
    }
    // Status 0x90 with channel 17 gives 0x90 | 1 = 0x91.
    if (current) (*current)(static_cast<std::uint8_t>(status | (channel & 0x0F)), data1 & 0x7F, data2 & 0x7F);
}

void BRMIDICallbackInstrument::start(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                     MIDITimeStamp) {
    send(0x90, channel, noteNumber, velocity);
}

void BRMIDICallbackInstrument::stop(std::uint8_t noteNumber, std::uint8_t channel, MIDITimeStamp) {
    // stop receives no release velocity, so data 2 is 0.
    send(0x80, channel, noteNumber, 0);
}

void BRMIDICallbackInstrument::receivedMIDIController(std::uint8_t controller, std::uint8_t value,
                                                      std::uint8_t channel, MIDIPortID, MIDITimeStamp) {
    send(0xB0, channel, controller, value);
}

void BRMIDICallbackInstrument::receivedMIDIAftertouch(std::uint8_t noteNumber, std::uint8_t pressure,
                                                      std::uint8_t channel, MIDIPortID, MIDITimeStamp) {
    send(0xA0, channel, noteNumber, pressure);
}

void BRMIDICallbackInstrument::receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID,
                                                      MIDITimeStamp) {
    // Channel aftertouch has one data byte; the third is filled with 0.
    send(0xD0, channel, pressure, 0);
}

void BRMIDICallbackInstrument::receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel,
                                                      MIDIPortID, MIDITimeStamp) {
    // 0x2000 is sent as 0x00, then 0x40.
    send(0xE0, channel, static_cast<std::uint8_t>(pitchWheelValue & 0x7F),
         static_cast<std::uint8_t>(pitchWheelValue >> 7));
}
