#pragma once
#include "brindle/midi/BRMIDIListener.hpp"

// Follows the omni controllers (124 off, 125 on) on any channel.
class BRMIDIOMNIListener : public BRMIDIListener {
public:
    explicit BRMIDIOMNIListener(bool omni) : omniMode(omni) {}
    bool omniMode;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                MIDIPortID portID, MIDITimeStamp offset) override;
    // Called after each change of `omniMode`.
    virtual void omniStateChange() {}
};
