/*
 * Takes a chunk only if 8 bytes of type and length and at least 6 of fields are there.
 */
#include "brindle/midi/midifile/MIDIFileHeaderChunk.hpp"

std::optional<MIDIFileHeaderChunk> MIDIFileHeaderChunk::fromData(std::span<const std::uint8_t> bytes) {
    auto raw = chunkBytes(bytes, MIDIFileChunkType::header);
    if (!raw || raw->size() < 8 + 6) return std::nullopt;
    return MIDIFileHeaderChunk(std::move(*raw));
}
