/*
 * Cuts the type, length and body out of a chunk's raw bytes, and finds a whole chunk at the start
 * of a longer run of bytes. The part views go through bytesBetween, so a chunk cut short gives
 * shorter or empty parts. declaredChunkLength is the one reader of the length field, for length()
 * as well as chunkBytes.
 */
#include "brindle/midi/midifile/BRMIDIFileChunk.hpp"

#include <algorithm>

namespace {
constexpr std::size_t kHeadSize = 8;

// Both ends are clamped to the size, so 5 raw bytes give one byte for the range 4 to 8.
std::vector<std::uint8_t> bytesBetween(const std::vector<std::uint8_t>& raw, std::size_t from, std::size_t to) {
    from = std::min(from, raw.size());
    to = std::min(to, raw.size());
    return {raw.begin() + static_cast<std::ptrdiff_t>(from), raw.begin() + static_cast<std::ptrdiff_t>(to)};
}
}  // namespace

std::string rawValue(MIDIFileChunkType type) { return type == MIDIFileChunkType::track ? "MTrk" : "MThd"; }

std::optional<MIDIFileChunkType> MIDIFileChunkTypeFromRaw(std::string_view raw) {
    if (raw == "MTrk") return MIDIFileChunkType::track;
    if (raw == "MThd") return MIDIFileChunkType::header;
    return std::nullopt;
}

std::optional<std::uint32_t> declaredChunkLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeadSize) return std::nullopt;
    // The high bytes are widened before the shift, since a first byte of 0x80 or more would not
    // fit a signed int. 00 00 01 2C gives 300.
    return std::uint32_t{bytes[4]} << 24 | std::uint32_t{bytes[5]} << 16 | std::uint32_t{bytes[6]} << 8 | bytes[7];
}

std::vector<std::uint8_t> BRMIDIFileChunk::typeData() const { return bytesBetween(rawData(), 0, 4); }
std::vector<std::uint8_t> BRMIDIFileChunk::lengthData() const { return bytesBetween(rawData(), 4, kHeadSize); }
std::vector<std::uint8_t> BRMIDIFileChunk::data() const { return bytesBetween(rawData(), kHeadSize, rawData().size()); }

std::int64_t BRMIDIFileChunk::length() const { return declaredChunkLength(rawData()).value_or(0); }

std::optional<MIDIFileChunkType> BRMIDIFileChunk::type() const {
    auto bytes = typeData();
    return MIDIFileChunkTypeFromRaw(std::string(bytes.begin(), bytes.end()));
}

bool BRMIDIFileChunk::isTypeValid() const { return rawData().size() >= kHeadSize; }

bool BRMIDIFileChunk::isLengthValid() const {
    // Signed on both sides: 5 raw bytes give -3, which differs from the length of 0, where an
    // unsigned difference would wrap.
    return static_cast<std::int64_t>(rawData().size()) - static_cast<std::int64_t>(kHeadSize) == length();
}

std::optional<std::vector<std::uint8_t>> BRMIDIFileChunk::chunkBytes(std::span<const std::uint8_t> bytes,
                                                                     MIDIFileChunkType type) {
    // A chunk with an empty body is whole with its 8-byte head alone, also at the file's end.
    auto length = declaredChunkLength(bytes);
    if (!length) return std::nullopt;
    // The length check above proves that 8 bytes are there, so the four type bytes can be read and
    // the subtraction below cannot wrap.
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != rawValue(type)) return std::nullopt;
    if (bytes.size() - kHeadSize < *length) return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kHeadSize + *length));
}
