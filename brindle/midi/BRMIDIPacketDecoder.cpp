#include "brindle/midi/BRMIDIPacketDecoder.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"

namespace {
// The length of a message by its status byte; 0 for bytes that start none.
std::size_t messageLength(std::uint8_t status) {
    if (auto type = BRMIDIStatusTypeFromByte(status)) return static_cast<std::size_t>(length(*type));
    switch (status) {
        case 0xF1: case 0xF3: return 2;
        case 0xF2: return 3;
        case 0xF6: case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF: return 1;
        default: return 0;
    }
}

bool isRealTime(std::uint8_t byte) { return byte >= 0xF8; }
}  // namespace

void BRMIDIPacketDecoder::startReceivingSysEx(std::vector<std::uint8_t> bytes) {
    BRLog("Starting to receive SysEx", BRLogHandle::midi());
    receivingSysEx_ = true;
    incomingSysEx_ = std::move(bytes);
}

void BRMIDIPacketDecoder::stopReceivingSysEx() {
    BRLog("Done receiving SysEx", BRLogHandle::midi());
    receivingSysEx_ = false;
}

void BRMIDIPacketDecoder::abandonSysEx(const char* reason) {
    BRLog(std::string("Dropping SysEx: ") + reason, BRLogHandle::midi(), OSLogType::error);
    receivingSysEx_ = false;
    incomingSysEx_.clear();
}

std::vector<BRMIDIEvent> BRMIDIPacketDecoder::events(const MIDIPacket& packet) {
    std::vector<BRMIDIEvent> result;
    const std::uint8_t* bytes = packet.data;
    const std::size_t count = packet.length;
    const MIDITimeStamp stamp = packet.timeStamp;
    std::size_t p = 0;
    while (p < count) {
        std::uint8_t b = bytes[p];
        if (receivingSysEx_) {
            if (b < 0x80) {
                // The limit holds the whole message: a data byte must leave room for the end byte.
                if (incomingSysEx_.size() + 1 >= kMaxSysExLength) {
                    abandonSysEx("longer than the limit");
                    break;
                }
                incomingSysEx_.push_back(b);
                ++p;
                continue;
            }
            if (b == 0xF7) {
                if (incomingSysEx_.size() >= kMaxSysExLength) {  // gathering begun with bytes of its own
                    abandonSysEx("longer than the limit");
                    ++p;
                    continue;
                }
                incomingSysEx_.push_back(b);
                result.emplace_back(incomingSysEx_, stamp);
                stopReceivingSysEx();
                ++p;
                continue;
            }
            if (isRealTime(b)) {
                result.emplace_back(std::span(bytes + p, 1), stamp);
                ++p;
                continue;
            }
            abandonSysEx("no end before the next message");
        }
        if (b == 0xF0) {
            startReceivingSysEx({b});
            ++p;
            continue;
        }
        if (b == 0xF7) {  // an end without a start
            ++p;
            continue;
        }
        std::size_t length = b >= 0x80 ? messageLength(b) : 0;
        if (length == 0) break;
        // Real-time bytes may stand between a message's bytes: they come out first, as events of
        // their own, and the message is read around them. Another status cancels the message.
        std::uint8_t message[3] = {b};
        std::size_t have = 1, q = p + 1;
        while (have < length && q < count) {
            const std::uint8_t c = bytes[q];
            if (isRealTime(c)) {
                result.emplace_back(std::span(bytes + q, 1), stamp);
            } else if (c >= 0x80) {
                break;
            } else {
                message[have++] = c;
            }
            ++q;
        }
        if (have < length) {
            if (q >= count) break;  // cut off by the packet's end
            p = q;
            continue;
        }
        // Every message keeps its packet's time stamp: the listener places it in time by it.
        result.emplace_back(std::span(message, length), stamp);
        p = q;
    }
    return result;
}

void BRMIDIPacketDecoder::forEachPacket(const MIDIPacketList* list,
                                        const std::function<void(const MIDIPacket&)>& visit) {
    if (!list) return;
    const MIDIPacket* packet = &list->packet[0];
    for (std::uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet)) visit(*packet);
}

BRMIDIEvent BRMIDIEvent::fromPacket(const MIDIPacket& packet) {
    const std::uint8_t* bytes = packet.data;
    const std::size_t count = packet.length;
    BRMIDIEvent event;
    event.offset = packet.timeStamp;
    if (count == 0) return event;
    std::uint8_t b = bytes[0];
    if (b < 0xF0) {
        // A real-time byte inside the message is not part of it.
        for (std::size_t i = 0; i < count && event.data.size() < 3; ++i)
            if (i == 0 || !isRealTime(bytes[i])) event.data.push_back(bytes[i]);
    } else if (b == 0xF0) {
        auto end = std::find(bytes, bytes + count, 0xF7);
        if (end != bytes + count) event.data.assign(bytes, end + 1);
    } else if (std::size_t length = messageLength(b)) {
        event.data.assign(bytes, bytes + std::min(length, count));
    }
    return event;
}

std::vector<BRMIDIEvent> BRMIDIEvent::midiEventsFrom(const MIDIPacketList* packetList) {
    std::vector<BRMIDIEvent> events;
    BRMIDIPacketDecoder::forEachPacket(packetList,
                                       [&](const MIDIPacket& packet) { events.push_back(fromPacket(packet)); });
    return events;
}

std::vector<BRMIDIEvent> BRMIDIEvent::generateFrom(std::span<const std::uint8_t> bluetoothData) {
    std::vector<BRMIDIEvent> events;
    if (bluetoothData.size() < 3 || !(bluetoothData[1] & 0x80)) return events;
    std::uint8_t status = 0;
    std::vector<std::uint8_t> message;
    bool timeStampNext = false;
    auto complete = [&] {
        events.emplace_back(message, 0);
        message.clear();
        timeStampNext = true;
    };
    for (std::size_t i = 2; i < bluetoothData.size(); ++i) {
        std::uint8_t c = bluetoothData[i];
        if (c & 0x80) {
            if (timeStampNext) {
                timeStampNext = false;
                continue;
            }
            if (isRealTime(c)) {  // stands alone and leaves the running message alone
                events.emplace_back(std::span(&c, 1), 0);
                timeStampNext = true;
                continue;
            }
            if (status == 0xF0 && !message.empty()) {
                if (c == 0xF7) {
                    message.push_back(c);
                    complete();
                }
                // Any other byte with the top bit set inside a system-exclusive message is the
                // time stamp that precedes its end.
                continue;
            }
            status = c;
            message.assign(1, c);
        } else {
            if (message.empty()) {
                // Running status, for channel messages only.
                if (!BRMIDIStatusTypeFromByte(status)) continue;
                message.push_back(status);
            }
            message.push_back(c);
        }
        if (status != 0xF0 && message.size() >= std::max<std::size_t>(1, messageLength(status))) complete();
    }
    return events;
}
