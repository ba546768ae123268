#pragma once
// The meta events of a Standard MIDI File.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class BRMIDIMetaEventType : std::uint8_t {
    sequenceNumber = 0x00,
    textEvent = 0x01,
    copyright = 0x02,
    trackName = 0x03,
    instrumentName = 0x04,
    lyric = 0x05,
    marker = 0x06,
    cuePoint = 0x07,
    programName = 0x08,
    devicePortName = 0x09,
    metaEvent10 = 0x0A,
    metaEvent12 = 0x0C,
    channelPrefix = 0x20,
    midiPort = 0x21,
    endOfTrack = 0x2F,
    setTempo = 0x51,
    smtpeOffset = 0x54,
    timeSignature = 0x58,
    keySignature = 0x59,
    sequencerSpecificMetaEvent = 0x7F,
};

std::optional<BRMIDIMetaEventType> BRMIDIMetaEventTypeFromRaw(int raw);
std::string description(BRMIDIMetaEventType type);

struct BRMIDIMetaEvent {
    std::optional<double> positionInBeats;
    std::vector<std::uint8_t> data;  // 0xFF, the type, the length quantity and the payload
    BRMIDIMetaEventType type = BRMIDIMetaEventType::sequenceNumber;
    std::int64_t length = 0;         // the payload's declared byte count

    // From the bytes at a possible meta event's start (more may follow); none when they form none.
    static std::optional<BRMIDIMetaEvent> fromData(std::span<const std::uint8_t> bytes);

    // The last `length` bytes of `data` as UTF-8; none when they are not valid UTF-8.
    std::optional<std::string> name() const;
    std::string description() const;
};
