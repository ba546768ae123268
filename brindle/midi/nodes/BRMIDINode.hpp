#pragma once
// Plays a polyphonic node from the notes that reach a public MIDI destination of its own, on the
// MIDI receive thread; in the graph it stands for the wrapped node. Every note message of every
// packet is played; other messages are passed over. Make it with std::make_shared: it receives
// MIDI while a std::shared_ptr holds it, and its destination goes with it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "brindle/internals/BRNode.hpp"
#include "brindle/midi/BRMIDIListener.hpp"
#include "brindle/midi/nodes/BRMIDINodeDestination.hpp"

class BRMIDINode : public BRNode, public BRMIDIListener {
public:
    // The destination is named `midiOutputName`, or "Unnamed", on the shared hub's client.
    explicit BRMIDINode(std::shared_ptr<BRPolyphonicNode> node,
                        const std::optional<std::string>& midiOutputName = std::nullopt);
    ~BRMIDINode() override = default;

    MIDIEndpointRef midiIn() const { return midiIn_; }
    void setMidiIn(MIDIEndpointRef endpoint) { midiIn_ = endpoint; }
    // A label; nothing reads it.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<BRPolyphonicNode>& internalNode() const { return internalNode_; }

    // One more destination on that client, stored in `midiIn`; a failure is logged.
    virtual void enableMIDI(MIDIClientRef client, const std::string& name);
    // Note-on plays the wrapped node's note; note-off, or note-on with velocity 0, stops it.
    virtual void handleMIDIBytes(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    virtual void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                    MIDITimeStamp offset);

    void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDIPortID portID,
                            MIDITimeStamp offset) override;

private:
    MIDIEndpointRef midiIn_ = 0;
    std::string name_ = "BRMIDINode";
    std::shared_ptr<BRPolyphonicNode> internalNode_;
    BRMIDINodeDestination destination_;
};
