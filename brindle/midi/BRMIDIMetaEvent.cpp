/*
 * Recognises a meta event in raw file bytes and puts it into words. fromData checks the marker and
 * the type, reads the variable-length size and copies the event's bytes. name() and description()
 * then work from that copy, so they don't need the source buffer to stay alive.
 */
#include "brindle/midi/BRMIDIMetaEvent.hpp"

#include "brindle/midi/MIDIHelper.hpp"
#include "brindle/midi/MIDIVariableLengthQuantity.hpp"

// The known types have gaps, 0x0B among them, so each value is listed instead of testing a range.
// A new enumerator needs a case here and a text in description().
std::optional<BRMIDIMetaEventType> BRMIDIMetaEventTypeFromRaw(int raw) {
    switch (raw) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
        case 0x08: case 0x09: case 0x0A: case 0x0C: case 0x20: case 0x21: case 0x2F: case 0x51:
        case 0x54: case 0x58: case 0x59: case 0x7F:
            return static_cast<BRMIDIMetaEventType>(raw);
        default:
            return std::nullopt;
    }
}

std::string description(BRMIDIMetaEventType type) {
    switch (type) {
        case BRMIDIMetaEventType::sequenceNumber: return "Sequence Number";
        case BRMIDIMetaEventType::textEvent: return "Text Event";
        case BRMIDIMetaEventType::copyright: return "Copyright";
        case BRMIDIMetaEventType::trackName: return "Track Name";
        case BRMIDIMetaEventType::instrumentName: return "Instrument Name";
        case BRMIDIMetaEventType::lyric: return "Lyric";
        case BRMIDIMetaEventType::marker: return "Marker";
        case BRMIDIMetaEventType::cuePoint: return "Cue Point";
        case BRMIDIMetaEventType::programName: return "Program Name";
        case BRMIDIMetaEventType::devicePortName: return "Device (Port) Name";
        case BRMIDIMetaEventType::metaEvent10: return "Meta Event 10";
        case BRMIDIMetaEventType::metaEvent12: return "Meta Event 12";
        case BRMIDIMetaEventType::channelPrefix: return "Channel Prefix";
        case BRMIDIMetaEventType::midiPort: return "MIDI Port";
        case BRMIDIMetaEventType::endOfTrack: return "End of Track";
        case BRMIDIMetaEventType::setTempo: return "Set Tempo";
        case BRMIDIMetaEventType::smtpeOffset: return "SMPTE Offset";
        case BRMIDIMetaEventType::timeSignature: return "Time Signature";
        case BRMIDIMetaEventType::keySignature: return "Key Signature";
        case BRMIDIMetaEventType::sequencerSpecificMetaEvent: return "Sequence Specific";
    }
    // Reached just for a value cast from outside the enumerators, since each of them returns
    // above.
    return "";
}

std::optional<BRMIDIMetaEvent> BRMIDIMetaEvent::fromData(std::span<const std::uint8_t> bytes) {
    // Three bytes are the least an event can have: marker, type and one length byte. The check
    // also guarantees that the subspan below isn't empty.
    if (bytes.size() < 3 || bytes[0] != 0xFF) return std::nullopt;
    auto type = BRMIDIMetaEventTypeFromRaw(bytes[1]);
    if (!type) return std::nullopt;
    auto [countBytes, length] = MIDIVariableLengthQuantity::read(bytes.subspan(2));
    // The whole event's size: 0xFF 0x03 0x05 followed by "Piano" gives 2 + 1 + 5 = 8.
    std::size_t total = 2 + static_cast<std::size_t>(countBytes) + length;
    BRMIDIMetaEvent event;
    event.type = *type;
    event.length = length;
    // The smaller of the two sizes leaves off bytes of a following event and also keeps the copy
    // inside the input when the payload is cut short. In that case length still holds the declared
    // count, so it can be larger than data.
    event.data.assign(bytes.begin(), bytes.begin() + std::min(total, bytes.size()));
    return event;
}

std::optional<std::string> BRMIDIMetaEvent::name() const {
    // Both limits matter: a negative length would turn into a huge unsigned number, and last()
    // requires a count no larger than the span.
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), data.size());
    return MIDIHelper::convertToASCII(std::span(data).last(count));
}

std::string BRMIDIMetaEvent::description() const {
    std::string text = ::description(type) + " " + std::to_string(length) + " bytes long ";
    switch (type) {
        // These types have their payload shown as text; the others end after "bytes long " with
        // its trailing space.
        case BRMIDIMetaEventType::trackName:
        case BRMIDIMetaEventType::instrumentName:
        case BRMIDIMetaEventType::programName:
        case BRMIDIMetaEventType::devicePortName:
        case BRMIDIMetaEventType::metaEvent10:
        case BRMIDIMetaEventType::metaEvent12:
            // Bytes that aren't valid text leave the description without a name instead of
            // failing.
            if (auto text2 = name()) text += "- " + *text2;
            break;
        default:
            break;
    }
    return text;
}
