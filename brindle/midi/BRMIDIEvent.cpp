/*
 * Builds MIDI messages from raw bytes and reads them back. The constructor sorts by the first byte
 * and decides what is stored; the static builders go through it too, so their data bytes get the
 * same masking. The readers work from the stored bytes each time, with no cached status, and
 * answer nullopt when the bytes don't fit the question.
 */
#include "brindle/midi/BRMIDIEvent.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/BRMIDIMetaEvent.hpp"

BRMIDIEvent::BRMIDIEvent(std::span<const std::uint8_t> bytes, MIDITimeStamp offset) : offset(offset) {
    if (bytes.empty()) return;
    std::uint8_t first = bytes[0];
    // The length is not compared with what the status calls for, so a short message such as 0x9F
    // 0x40 is stored as it is; the readers check the size themselves.
    if (first >= 0x80 && first <= 0xEF) {
        data.reserve(bytes.size());
        data.push_back(first);
        // The top bit marks a status byte in MIDI, so it is cleared in data: 0xC8 becomes 0x48.
        for (std::size_t i = 1; i < bytes.size(); ++i) data.push_back(bytes[i] & 0x7F);
    } else if (BRMIDISystemCommandFromRaw(first)) {
        data.assign(bytes.begin(), bytes.end());
    } else if (auto meta = BRMIDIMetaEventTypeFromRaw(first)) {
        // The first byte here is a meta type number without its 0xFF marker; it is logged and data
        // stays empty.
        BRLog("is meta event " + ::description(*meta), BRLogHandle::midi());
    }
}

BRMIDIEvent BRMIDIEvent::noteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    return BRMIDIEvent({BRMIDIStatus(BRMIDIStatusType::noteOn, channel).byte, noteNumber, velocity});
}

BRMIDIEvent BRMIDIEvent::noteOff(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    return BRMIDIEvent({BRMIDIStatus(BRMIDIStatusType::noteOff, channel).byte, noteNumber, velocity});
}

BRMIDIEvent BRMIDIEvent::programChange(std::uint8_t program, std::uint8_t channel) {
    return BRMIDIEvent({BRMIDIStatus(BRMIDIStatusType::programChange, channel).byte, program});
}

BRMIDIEvent BRMIDIEvent::controllerChange(std::uint8_t controller, std::uint8_t value, std::uint8_t channel) {
    return BRMIDIEvent({BRMIDIStatus(BRMIDIStatusType::controllerChange, channel).byte, controller, value});
}

std::optional<BRMIDIStatus> BRMIDIEvent::status() const {
    if (data.empty()) return std::nullopt;
    return BRMIDIStatus::fromByte(data[0]);
}

std::optional<BRMIDISystemCommand> BRMIDIEvent::command() const {
    if (data.empty() || data[0] == 0xFF) return std::nullopt;
    return BRMIDISystemCommandFromRaw(data[0]);
}

std::optional<std::uint8_t> BRMIDIEvent::channel() const {
    if (auto s = status()) return s->channel();
    return std::nullopt;
}

std::optional<std::uint8_t> BRMIDIEvent::noteNumber() const {
    auto s = status();
    // Two bytes are enough, since the velocity isn't read.
    if (!s || data.size() < 2) return std::nullopt;
    auto type = s->type();
    if (type != BRMIDIStatusType::noteOn && type != BRMIDIStatusType::noteOff) return std::nullopt;
    return data[1];
}

std::optional<std::uint16_t> BRMIDIEvent::pitchbendAmount() const {
    auto s = status();
    if (!s || s->type() != BRMIDIStatusType::pitchWheel || data.size() < 3) return std::nullopt;
    // The low seven bits come first: data bytes 0x00 and 0x40 give 0 + 128 * 64 = 8192, the centre
    // of the range 0 to 16383.
    return static_cast<std::uint16_t>(data[1] + 128 * data[2]);
}

std::string decimalList(std::span<const std::uint8_t> bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(bytes[i]);
    }
    return text + "]";
}

std::string BRMIDIEvent::description() const {
    std::string head;
    if (auto s = status()) {
        head = s->description();
    } else if (auto c = command()) {
        head = ::description(*c);
    } else if (auto meta = BRMIDIMetaEvent::fromData(data)) {
        head = meta->description();
    } else {
        return "Unhandled event " + decimalList(data);
    }
    return head + " - " + decimalList(data);
}

std::vector<std::vector<std::uint8_t>> BRMIDIEvent::internalPackets() const {
    std::vector<std::vector<std::uint8_t>> pieces;
    // The <= lets start reach the size itself, so 300 bytes give pieces of 256 and 44, 256 bytes
    // give 256 and 0, and no bytes give one empty piece.
    for (std::size_t start = 0; start <= data.size(); start += 256) {
        std::size_t end = std::min(start + 256, data.size());
        pieces.emplace_back(data.begin() + start, data.begin() + end);
    }
    return pieces;
}
