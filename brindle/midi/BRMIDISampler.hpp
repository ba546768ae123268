#pragma once
// A system sampler that plays what arrives at a private virtual MIDI destination of its own on the
// shared MIDI client. Three-byte note-ons play (velocity 0 stops), note-offs stop and control changes go
// to the unit; every other message is ignored. The destination's block holds the sampler,
// so the sampler lives until `destroyEndpoint()`; destroying the sampler does not dispose it.
// The block runs on the MIDI receive thread and reaches the unit from there.
#include <memory>
#include <optional>
#include <string>

#include "brindle/midi/BRMIDIEvent.hpp"
#include "brindle/samplers/BRAppleSampler.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

class BRMIDISampler : public BRAppleSampler {
public:
    // The destination is named `midiOutputName`, or `name()` when none is given. Never throws; a
    // destination that cannot be made is logged by its status.
    static std::shared_ptr<BRMIDISampler> create(const std::optional<std::string>& midiOutputName = std::nullopt);

    MIDIEndpointRef midiIn() const { return midiIn_; }
    void setMidiIn(MIDIEndpointRef endpoint) { midiIn_ = endpoint; }
    // Read only while the sampler is made; renaming later renames nothing.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // A second call makes a second destination and forgets the first.
    virtual void enableMIDI(MIDIClientRef client, const std::string& name);
    virtual void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel);
    virtual void midiCC(std::uint8_t controller, std::uint8_t value, std::uint8_t channel);
    virtual void destroyEndpoint();

    // Reach the unit whether or not the engine runs.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) override;
    void stop(std::uint8_t noteNumber, std::uint8_t channel) override;

protected:
    BRMIDISampler() = default;

private:
    void handle(const BRMIDIEvent& event);

    MIDIEndpointRef midiIn_ = 0;
    std::string name_ = "MIDI Sampler";
};
