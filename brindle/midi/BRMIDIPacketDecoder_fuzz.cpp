// MIDI packets as an input delivers them, and the same bytes as Bluetooth-MIDI values. The input
// is a run of packets, each a length byte and that many bytes (cut short by the input's end).
// Every packet goes through one decoder, so system-exclusive messages gather across packets, and
// the whole run is walked again as a packet list. Every event is described and cut into packets.
#include <cstdint>
#include <span>
#include <vector>

#include "brindle/midi/BRMIDIEvent.hpp"
#include "brindle/midi/BRMIDIPacketDecoder.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/testing/FuzzInput.hpp"

namespace {
void inspect(const std::vector<BRMIDIEvent>& events) {
    for (const auto& e : events) {
        e.status();
        e.command();
        e.channel();
        e.noteNumber();
        e.pitchbendAmount();
        e.description();
        e.internalPackets();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    MIDIPacketListBuffer list(size * 16 + 64);
    BRMIDIPacketDecoder decoder;
    MIDITimeStamp stamp = 0;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::span<const std::uint8_t> bytes(data + at + 1, length);
        at += 1 + length;
        MIDIPacketListBuffer one(length + 64);
        one.add(++stamp, bytes.data(), bytes.size());
        const MIDIPacket& packet = one.list()->packet[0];
        inspect(decoder.events(packet));
        inspect({BRMIDIEvent::fromPacket(packet)});
        inspect(BRMIDIEvent::generateFrom(bytes));
        list.add(stamp, bytes.data(), bytes.size());
    }
    inspect(BRMIDIEvent::midiEventsFrom(list.list()));
    BRMIDIPacketDecoder again;
    BRMIDIPacketDecoder::forEachPacket(list.list(), [&](const MIDIPacket& p) { inspect(again.events(p)); });
    return 0;
}
