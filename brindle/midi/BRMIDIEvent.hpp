#pragma once
// One MIDI message with its status, channel and data.
//
// Building an event from bytes depends on the bytes alone: a system-exclusive message that spans
// several packets is gathered by the input it arrives on (BRMIDISysExGathering.hpp), so an event
// built anywhere else, at any moment, never comes out emptied.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIStatus.hpp"
#include "brindle/midi/BRMIDISystemCommand.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

struct BRMIDIFileChunkEvent;

struct BRMIDIEvent {
    std::vector<std::uint8_t> data;
    std::optional<double> positionInBeats;
    MIDITimeStamp offset = 0;

    BRMIDIEvent() = default;
    // A channel status keeps its status byte and masks the other bytes to 7 bits; a system byte
    // keeps the bytes as they are; a data byte or an undefined system byte gives an empty event.
    explicit BRMIDIEvent(std::span<const std::uint8_t> bytes, MIDITimeStamp offset = 0);
    BRMIDIEvent(std::initializer_list<std::uint8_t> bytes, MIDITimeStamp offset = 0)
        : BRMIDIEvent(std::span<const std::uint8_t>(bytes.begin(), bytes.size()), offset) {}

    static BRMIDIEvent noteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel);
    static BRMIDIEvent noteOff(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel);
    static BRMIDIEvent programChange(std::uint8_t program, std::uint8_t channel);
    static BRMIDIEvent controllerChange(std::uint8_t controller, std::uint8_t value, std::uint8_t channel);

    // The one event at the start of a packet, stamped with the packet's time. A system-exclusive
    // message without its end in this packet gives an empty event.
    static BRMIDIEvent fromPacket(const MIDIPacket& packet);
    // One event per packet of the list.
    static std::vector<BRMIDIEvent> midiEventsFrom(const MIDIPacketList* packetList);
    // The messages of one Bluetooth-MIDI characteristic value (header, time stamps, messages).
    static std::vector<BRMIDIEvent> generateFrom(std::span<const std::uint8_t> bluetoothData);
    // A track's chunk event as an event; none for a meta event.
    static std::optional<BRMIDIEvent> fromChunkEvent(const BRMIDIFileChunkEvent& chunkEvent);

    std::size_t length() const { return data.size(); }
    std::optional<BRMIDIStatus> status() const;
    // None for 0xFF, which is the meta marker in files.
    std::optional<BRMIDISystemCommand> command() const;
    std::optional<std::uint8_t> channel() const;
    std::optional<std::uint8_t> noteNumber() const;
    std::optional<std::uint16_t> pitchbendAmount() const;
    std::string description() const;
    // The data cut into pieces of at most 256 bytes; a length that is a multiple of 256 ends with
    // an empty piece.
    std::vector<std::vector<std::uint8_t>> internalPackets() const;

    bool operator==(const BRMIDIEvent&) const = default;
};

// "[144, 60, 100]"
std::string decimalList(std::span<const std::uint8_t> bytes);
