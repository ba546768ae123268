#pragma once
#include "brindle/midi/BRMIDIListener.hpp"

// Follows the mono (126) and poly (127) controllers on any channel.
class BRMIDIMonoPolyListener : public BRMIDIListener {
public:
    explicit BRMIDIMonoPolyListener(bool mono) : monoMode(mono) {}
    bool monoMode;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                MIDIPortID portID, MIDITimeStamp offset) override;
    // Called after each change of `monoMode`.
    virtual void monoPolyChange() {}
};
