/*
 * Defines the interface that carries decoded MIDI messages and system changes to a listener.
 * Message calls bring the port they came from and a time stamp along with their values, while the
 * setup, property and notification calls concern the MIDI system and carry neither. Listeners are
 * compared by address, not by content.
 */
#pragma once
// What MIDI input reaches its users through. Every call has a default, so a listener overrides
// only what it needs. The hub calls listeners on the MIDI receive thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/coremidi/CoreMIDI.hpp"

using MIDIPortID = std::optional<MIDIUniqueID>;

// A subclass that overrides one of the two receivedMIDIAftertouch overloads hides the other for
// calls made through the subclass's own type, unless it adds a using declaration; calls through
// this base still find both.
class BRMIDIListener {
public:
    // Virtual, so that deleting a listener through a pointer to this base runs the subclass's
    // destructor.
    virtual ~BRMIDIListener() = default;

    virtual void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                    MIDIPortID portID, MIDITimeStamp offset);
    virtual void receivedMIDINoteOff(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                     MIDIPortID portID, MIDITimeStamp offset);
    virtual void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                        MIDIPortID portID, MIDITimeStamp offset);
    // Polyphonic aftertouch.
    virtual void receivedMIDIAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, std::uint8_t channel,
                                        MIDIPortID portID, MIDITimeStamp offset);
    // Channel aftertouch.
    virtual void receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID portID,
                                        MIDITimeStamp offset);
    // Sixteen bits wide because a pitch wheel value has 14 bits and doesn't fit in one byte.
    virtual void receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel, MIDIPortID portID,
                                        MIDITimeStamp offset);
    virtual void receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID portID,
                                           MIDITimeStamp offset);
    // The bytes come by reference, so a listener that needs them after the call returns should
    // keep a copy.
    virtual void receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDIPortID portID,
                                           MIDITimeStamp offset);
    virtual void receivedMIDISetupChange();
    virtual void receivedMIDIPropertyChange(const MIDIObjectPropertyChangeNotification& propertyChangeInfo);
    virtual void receivedMIDINotification(const MIDINotification& notification);

    // Identity is enough.
    bool isEqualTo(const BRMIDIListener& other) const { return this == &other; }
};
