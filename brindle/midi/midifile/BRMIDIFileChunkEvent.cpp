/*
 * Splits an event's stored bytes into delta time and message, and turns the message into a
 * BRMIDIEvent. The variable-length read at the front of the data gives both the delta's value and
 * the number of bytes to skip, so each view starts from it.
 */
#include "brindle/midi/midifile/BRMIDIFileChunkEvent.hpp"

#include "brindle/midi/BRMIDIEvent.hpp"
#include "brindle/midi/MIDIVariableLengthQuantity.hpp"

std::uint32_t BRMIDIFileChunkEvent::deltaTime() const { return MIDIVariableLengthQuantity::read(data).second; }

std::vector<std::uint8_t> BRMIDIFileChunkEvent::eventData() const {
    auto count = static_cast<std::size_t>(MIDIVariableLengthQuantity::read(data).first);
    return {data.begin() + static_cast<std::ptrdiff_t>(count), data.end()};
}

double BRMIDIFileChunkEvent::positionInBeats() const {
    if (timeDivision <= 0) return 0;
    // The offset holds the earlier events' ticks and the event's own delta comes on top: offset 96
    // and delta 96 at 96 ticks per beat give beat 2.
    return static_cast<double>(timeOffset + deltaTime()) / static_cast<double>(timeDivision);
}

std::optional<std::size_t> BRMIDIFileChunkEvent::typeIndex() const {
    auto index = static_cast<std::size_t>(MIDIVariableLengthQuantity::read(data).first);
    if (index >= data.size()) return std::nullopt;
    std::uint8_t byte = data[index];
    if (byte == 0xFF && index + 1 < data.size()) return index + 1;
    // With running status this is the first data byte, so callers must check runningStatus before
    // they take it for a type.
    if (byte < 0xF0 || BRMIDISystemCommandFromRaw(byte)) return index;
    return std::nullopt;
}

std::vector<std::uint8_t> BRMIDIFileChunkEvent::messageBytes() const {
    std::vector<std::uint8_t> bytes;
    if (runningStatus) bytes.push_back(runningStatus->byte);
    auto rest = eventData();
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::optional<BRMIDIEvent> BRMIDIEvent::fromChunkEvent(const BRMIDIFileChunkEvent& chunkEvent) {
    auto bytes = chunkEvent.messageBytes();
    // A running status stands first in these bytes, so 0xFF here means a meta event.
    if (bytes.empty() || bytes[0] == 0xFF) return std::nullopt;
    BRMIDIEvent event(bytes, 0);
    if (chunkEvent.timeFormat == MIDITimeFormat::ticksPerBeat) event.positionInBeats = chunkEvent.positionInBeats();
    return event;
}
