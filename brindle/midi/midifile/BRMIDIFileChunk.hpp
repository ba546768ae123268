#pragma once
// One chunk of a Standard MIDI File: a four-character type, a big-endian 32-bit length and that
// many bytes. A chunk keeps only its raw bytes; every view is read from them on each call.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class MIDIFileChunkType { track, header };

// "MTrk" and "MThd".
std::string rawValue(MIDIFileChunkType type);
std::optional<MIDIFileChunkType> MIDIFileChunkTypeFromRaw(std::string_view raw);

class BRMIDIFileChunk {
public:
    virtual ~BRMIDIFileChunk() = default;

    // The whole chunk: type, length field and data.
    virtual const std::vector<std::uint8_t>& rawData() const = 0;

    // Bytes 0-3, 4-7 and 8 on (fewer when the raw bytes are shorter).
    std::vector<std::uint8_t> typeData() const;
    std::vector<std::uint8_t> lengthData() const;
    std::vector<std::uint8_t> data() const;
    // The length field; 0 while it is incomplete.
    std::int64_t length() const;
    std::optional<MIDIFileChunkType> type() const;

    bool isTypeValid() const;
    bool isLengthValid() const;
    bool isValid() const { return isTypeValid() && isLengthValid(); }
    bool isNotValid() const { return !isValid(); }
    bool isHeader() const { return type() == MIDIFileChunkType::header; }
    bool isTrack() const { return type() == MIDIFileChunkType::track; }

protected:
    // The chunk of that type at the start of the bytes (which may run on past it); none when the
    // bytes hold no whole chunk of that type.
    static std::optional<std::vector<std::uint8_t>> chunkBytes(std::span<const std::uint8_t> bytes,
                                                               MIDIFileChunkType type);
};

// The declared length of the chunk whose head starts the bytes; none for fewer than 8 bytes.
std::optional<std::uint32_t> declaredChunkLength(std::span<const std::uint8_t> bytes);
