#pragma once
// A polyphonic node with a private MIDI destination of its own. Messages that reach it become
// calls of the handlers below, on the MIDI receive thread: a note-on calls `start`, which plays the
// note through the node's `play`; a note-off (or a note-on with velocity 0) calls `stop`, which
// does nothing here; controller, aftertouch, pitch-wheel and program-change handlers do nothing
// and are there to be overridden. Offsets are not handed on: the forwarding handlers pass 0.
//
// The instrument takes no part in the shared hub's inputs or listeners unless a caller adds it
// as a listener. Make it with `BRPolyphonicNode::make<T>(...)`; it receives MIDI while a
// std::shared_ptr holds it, and its destination goes with it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "brindle/midi/BRMIDIListener.hpp"
#include "brindle/midi/nodes/BRMIDINodeDestination.hpp"

class BRMIDIInstrument : public BRPolyphonicNode, public BRMIDIListener {
public:
    using NoteAndChannel = std::pair<std::uint8_t, std::uint8_t>;

    // Creates the private destination, named after `midiInputName` or "Brindle MIDI Instrument",
    // on the shared hub's client.
    explicit BRMIDIInstrument(const std::optional<std::string>& midiInputName = std::nullopt);
    ~BRMIDIInstrument() override = default;

    MIDIEndpointRef midiIn() const { return midiIn_; }
    void setMidiIn(MIDIEndpointRef endpoint) { midiIn_ = endpoint; }
    // Renames nothing once the destination exists.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Notes started through `receivedMIDINoteOn` and not yet ended, in order.
    std::vector<NoteAndChannel> mpeActiveNotes() const;
    void setMpeActiveNotes(std::vector<NoteAndChannel> notes);

    // One more destination on that client, stored in `midiIn`; a failure is logged.
    virtual void enableMIDI(MIDIClientRef client, const std::string& name);

    // Keeps the note in `mpeActiveNotes` and starts it; velocity 0 ends it instead.
    virtual void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                    MIDITimeStamp offset);
    virtual void start(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDITimeStamp offset);
    virtual void stop(std::uint8_t noteNumber, std::uint8_t channel, MIDITimeStamp offset);
    virtual void receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDITimeStamp offset);

    // As a listener of the hub.
    void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDIPortID portID,
                            MIDITimeStamp offset) override;
    // Ends the note and drops it from `mpeActiveNotes`.
    void receivedMIDINoteOff(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDIPortID portID,
                             MIDITimeStamp offset) override;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t noteNumber, std::uint8_t pressure, std::uint8_t channel,
                                MIDIPortID portID, MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID portID,
                                   MIDITimeStamp offset) override;

    using BRPolyphonicNode::play;
    using BRPolyphonicNode::stop;

private:
    void receive(const BRMIDIEvent& event);
    void forget(std::uint8_t noteNumber, std::uint8_t channel);

    MIDIEndpointRef midiIn_ = 0;
    std::string name_ = "Brindle MIDI Instrument";
    mutable std::mutex notesMutex_;
    std::vector<NoteAndChannel> mpeActiveNotes_;
    BRMIDINodeDestination destination_;
};
