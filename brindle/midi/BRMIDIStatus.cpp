/*
 * Sorts channel status bytes into kinds by their upper four bits and gives each kind a message
 * length and a readable name. The BRMIDIStatus methods build on the free functions and also cope
 * with bytes that hold a system command.
 */
#include "brindle/midi/BRMIDIStatus.hpp"

std::optional<BRMIDIStatusType> BRMIDIStatusTypeFromRaw(int raw) {
    if (raw < 8 || raw > 14) return std::nullopt;
    return static_cast<BRMIDIStatusType>(raw);
}

std::optional<BRMIDIStatusType> BRMIDIStatusTypeFromByte(std::uint8_t byte) {
    if (byte < 0x80 || byte > 0xEF) return std::nullopt;
    // The range check leaves upper nibbles 8 to 14, exactly the enum's values: 0x92 >> 4 is 9, a
    // note-on.
    return static_cast<BRMIDIStatusType>(byte >> 4);
}

int length(BRMIDIStatusType type) {
    return type == BRMIDIStatusType::programChange || type == BRMIDIStatusType::channelAftertouch ? 2 : 3;
}

std::string description(BRMIDIStatusType type) {
    switch (type) {
        case BRMIDIStatusType::noteOff: return "Note Off";
        case BRMIDIStatusType::noteOn: return "Note On";
        case BRMIDIStatusType::polyphonicAftertouch: return "Polyphonic Aftertouch / Pressure";
        case BRMIDIStatusType::controllerChange: return "Control Change";
        case BRMIDIStatusType::programChange: return "Program Change";
        case BRMIDIStatusType::channelAftertouch: return "Channel Aftertouch / Pressure";
        case BRMIDIStatusType::pitchWheel: return "Pitch Wheel";
    }
    return "";
}

std::optional<BRMIDIStatus> BRMIDIStatus::fromByte(std::uint8_t byte) {
    if (!BRMIDIStatusTypeFromByte(byte)) return std::nullopt;
    return BRMIDIStatus(byte);
}

// Kind in the upper nibble, channel in the lower: noteOn with channel 2 gives 0x92.
BRMIDIStatus::BRMIDIStatus(BRMIDIStatusType type, std::uint8_t channel)
    : byte(static_cast<std::uint8_t>(static_cast<std::uint8_t>(type) << 4 | (channel & 0x0F))) {}

int BRMIDIStatus::length() const {
    auto kind = type();
    // System commands have no channel kind, so their length is 0. The leading :: is needed because
    // the member hides the free function.
    return kind ? ::length(*kind) : 0;
}

std::string BRMIDIStatus::description() const {
    // The channel is printed as stored, counting from 0.
    if (auto kind = type()) return ::description(*kind) + " channel " + std::to_string(channel());
    if (auto command = BRMIDISystemCommandFromRaw(byte)) return "Command: " + ::description(*command);
    return "Invalid message";
}
