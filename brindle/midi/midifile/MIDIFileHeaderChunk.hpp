#pragma once
// The "MThd" chunk: format, number of tracks and time division, each a big-endian 16-bit field.
#include <optional>

#include "brindle/midi/midifile/BRMIDIFileChunk.hpp"

class MIDIFileHeaderChunk : public BRMIDIFileChunk {
public:
    // None unless the bytes start with a whole header chunk that holds its three fields.
    static std::optional<MIDIFileHeaderChunk> fromData(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& rawData() const override { return rawData_; }

private:
    explicit MIDIFileHeaderChunk(std::vector<std::uint8_t> raw) : rawData_(std::move(raw)) {}
    std::vector<std::uint8_t> rawData_;
};
