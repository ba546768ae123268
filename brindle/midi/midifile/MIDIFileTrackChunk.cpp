/*
 * Cuts a track body into events in one forward pass. The raw chunk is kept as it is and parsed
 * anew at each chunkEvents call; the overload without an argument runs the other one and logs the
 * problem it hands back. Each turn of the loop reads a delta time, works out the event's length
 * from its first byte, checks the bytes and moves on. Running status and the tick count carry over
 * from turn to turn.
 */
#include "brindle/midi/midifile/MIDIFileTrackChunk.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/MIDIVariableLengthQuantity.hpp"

namespace {
std::string notAnEvent(std::uint8_t byte, std::size_t at, std::size_t end) {
    return "error parsing midi file - byte is " + std::to_string(byte) + ", processed " + std::to_string(at) +
           " of " + std::to_string(end);
}

// A variable-length number whose last byte read still has its top bit set ran off the end.
bool isWhole(std::span<const std::uint8_t> bytes, std::pair<int, std::uint32_t> quantity) {
    // The count is tested first because an empty span reads no bytes, and the index count - 1
    // would wrap around.
    return quantity.first > 0 && !(bytes[static_cast<std::size_t>(quantity.first) - 1] & 0x80);
}
}  // namespace

std::optional<MIDIFileTrackChunk> MIDIFileTrackChunk::fromData(std::span<const std::uint8_t> bytes,
                                                               MIDITimeFormat timeFormat, std::int64_t timeDivision) {
    auto raw = chunkBytes(bytes, MIDIFileChunkType::track);
    if (!raw) return std::nullopt;
    return MIDIFileTrackChunk(std::move(*raw), timeFormat, timeDivision);
}

std::vector<BRMIDIFileChunkEvent> MIDIFileTrackChunk::chunkEvents() const {
    std::string problem;
    auto events = chunkEvents(problem);
    if (!problem.empty()) BRLog(problem, BRLogHandle::midi(), OSLogType::error);
    return events;
}

std::vector<BRMIDIFileChunkEvent> MIDIFileTrackChunk::chunkEvents(std::string& problem) const {
    problem.clear();
    // Positions in the problem texts count from here, after the 8 bytes of chunk type and length.
    const auto body = std::span(rawData_).subspan(8);
    const std::size_t end = body.size();
    std::vector<BRMIDIFileChunkEvent> events;
    std::optional<BRMIDIStatus> running;
    std::int64_t ticks = 0;
    std::size_t p = 0;
    auto cutOff = [&](std::size_t at) {
        problem = "error parsing midi file - event cut off at " + std::to_string(at) + " of " + std::to_string(end);
    };
    while (p < end) {
        const std::size_t start = p;
        auto delta = MIDIVariableLengthQuantity::read(body.subspan(p));
        p += static_cast<std::size_t>(delta.first);
        // Catches a delta time that runs off the end as well as a whole one with no event after
        // it; neither yields an event.
        if (p >= end) {
            cutOff(start);
            break;
        }
        const std::uint8_t byte = body[p];
        std::optional<BRMIDIStatus> eventRunningStatus;
        std::optional<std::size_t> length;  // none when the length field itself is cut off
        if (byte == 0xFF || byte == 0xF0 || byte == 0xF7) {
            // Meta: 0xFF, type, length. System exclusive: 0xF0 or 0xF7, length.
            const std::size_t lengthAt = p + (byte == 0xFF ? 2 : 1);
            if (lengthAt < end) {
                auto declared = MIDIVariableLengthQuantity::read(body.subspan(lengthAt));
                if (isWhole(body.subspan(lengthAt), declared)) {
                    // For FF 51 03 and three data bytes: 2 up to the length field, 1 for the
                    // field, 3 declared, so 6.
                    length = lengthAt - p + static_cast<std::size_t>(declared.first) + declared.second;
                }
            }
            running.reset();
        } else if (auto status = BRMIDIStatus::fromByte(byte)) {
            length = static_cast<std::size_t>(status->length());
            running = status;
        } else if (byte < 0x80 && running) {
            // The status byte is not repeated, so a three-byte note-on takes two bytes here. The
            // event is given the status separately, as its own bytes lack it.
            length = static_cast<std::size_t>(running->length()) - 1;
            eventRunningStatus = running;
        } else {
            problem = notAnEvent(byte, p, end);
            break;
        }
        // Compared with the bytes left, so a huge declared length is never added to p.
        const bool whole = length && *length <= end - p;
        const std::size_t stop = whole ? p + *length : end;
        // Meta and system-exclusive data is not scanned. Under running status the scan starts at
        // p, otherwise just after the status byte.
        if (byte < 0xF0) {
            // A status byte among a channel message's data bytes means the message is damaged.
            auto bad = std::find_if(body.begin() + static_cast<std::ptrdiff_t>(byte < 0x80 ? p : p + 1),
                                    body.begin() + static_cast<std::ptrdiff_t>(stop),
                                    [](std::uint8_t b) { return b >= 0x80; });
            if (bad != body.begin() + static_cast<std::ptrdiff_t>(stop)) {
                problem = notAnEvent(*bad, static_cast<std::size_t>(bad - body.begin()), end);
                break;
            }
        }
        // The bytes start at the delta time, and `ticks` is the sum of the earlier deltas, without
        // this event's own. A cut-off event is still added, with the bytes that exist.
        events.push_back({{body.begin() + static_cast<std::ptrdiff_t>(start), body.begin() + static_cast<std::ptrdiff_t>(stop)},
                          timeFormat_, timeDivision_, eventRunningStatus, ticks});
        if (!whole) {
            cutOff(p);
            break;
        }
        ticks += delta.second;
        p = stop;
    }
    return events;
}
