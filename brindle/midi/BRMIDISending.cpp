// The hub's output side: destinations, the output port and sending.
#include <algorithm>

#include "brindle/midi/BRMIDI.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/MIDIObjectProperties.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"

namespace {
// Upper bound on sendMessage's buffer, headers included. The two headers take 14 bytes, so the
// longest payload that passes is 65522 bytes.
constexpr std::size_t kMaxPacketListSize = 65536;
// Fixed buffer for messages sent with a time. The same 14 header bytes come out of it, which
// leaves 258 for data.
constexpr std::size_t kTimedPacketListSize = 272;

// Keeps the channel to its low four bits so it cannot spill into the status nibble: base 0x90 with
// channel 18 gives 0x92, and channel 16 wraps to 0.
std::uint8_t statusByte(std::uint8_t base, std::uint8_t channel) {
    return static_cast<std::uint8_t>(base | (channel & 0x0F));
}
}  // namespace

// The result follows CoreMIDI's destination index order; openOutput depends on that when it pairs
// uids[i] with MIDIGetDestination(i).
std::vector<MIDIUniqueID> BRMIDI::destinationUIDs() const {
    std::vector<MIDIUniqueID> uids;
    for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i) uids.push_back(midiUniqueID(MIDIGetDestination(i)));
    return uids;
}

std::vector<std::string> BRMIDI::destinationNames() const {
    std::vector<std::string> names;
    for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i) names.push_back(midiStringProperty(MIDIGetDestination(i), kMIDIPropertyName));
    return names;
}

// The first destination with this identifier wins. An identifier that no current destination has
// yields "Unknown", which closeOutput then puts in its log lines.
std::string BRMIDI::destinationName(MIDIUniqueID uid) const {
    for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i) {
        MIDIEndpointRef destination = MIDIGetDestination(i);
        if (midiUniqueID(destination) == uid) return midiStringProperty(destination, kMIDIPropertyName);
    }
    return "Unknown";
}

// A negative index gives 0. Since openOutput takes 0 to mean every destination, callers that start
// from an index must check its range first.
MIDIUniqueID BRMIDI::uidForDestinationAtIndex(int index) const {
    return index < 0 ? 0 : midiUniqueID(MIDIGetDestination(static_cast<ItemCount>(index)));
}

// Creates the shared output port on the first call and reuses it afterwards. A uid of 0 opens
// every destination. The port is created before the lookup, so a uid that matches nothing still
// leaves a port open with no endpoints. Opening a destination again overwrites its entry, so it
// gets each message once.
void BRMIDI::openOutput(MIDIUniqueID uid) {
    std::lock_guard lock(mutex_);
    if (outputPort_ == 0) {
        MIDIPortRef port = 0;
        if (MIDIOutputPortCreate(client_, outputPortName_, &port) != noErr) {
            BRLog("Unable to create MIDIOutputPort", BRLogHandle::midi(), OSLogType::error);
            return;
        }
        // Stored only after success: a failed creation leaves 0 here, and the next call tries
        // again.
        outputPort_ = port;
    }
    auto uids = destinationUIDs();
    // The destination count can change after the identifiers were collected, so the smaller of the
    // two keeps uids[i] in range.
    ItemCount count = std::min<ItemCount>(uids.size(), MIDIGetNumberOfDestinations());
    for (ItemCount i = 0; i < count; ++i) {
        if (uid != 0 && uids[i] != uid) continue;
        endpoints_[uids[i]] = MIDIGetDestination(i);
        if (uid != 0) return;
    }
}

// Resolves the name to a position, then to an identifier. When several destinations share the
// name, the first one is opened.
void BRMIDI::openOutputByName(const std::string& name) {
    auto names = destinationNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        BRLog("No MIDI output named '" + name + "'", BRLogHandle::midi());
        return;
    }
    openOutput(uidForDestinationAtIndex(static_cast<int>(it - names.begin())));
}

void BRMIDI::openOutputByIndex(int index) {
    // Without this check a negative index would resolve to 0, and openOutput(0) would open every
    // destination.
    if (index < 0 || static_cast<std::size_t>(index) >= destinationNames().size()) return;
    openOutput(uidForDestinationAtIndex(index));
}

// Forgets one destination and disposes of the port when none is left. Unlike in openOutput, 0 is
// no wildcard here but is looked up like any other key. The first log line comes before the
// lookup, so closing an identifier that isn't open is logged too.
void BRMIDI::closeOutput(MIDIUniqueID uid) {
    std::lock_guard lock(mutex_);
    std::string name = destinationName(uid);
    BRLog("Closing MIDI Output '" + name + "'", BRLogHandle::midi());
    auto entry = endpoints_.find(uid);
    if (entry == endpoints_.end()) return;
    endpoints_.erase(entry);
    BRLog("Disconnected " + name + " and removed it from endpoints", BRLogHandle::midi());
    // The remaining endpoints still send through this port, so it has to outlive all but the last
    // of them.
    if (!endpoints_.empty()) return;
    OSStatus status = MIDIPortDispose(outputPort_);
    if (status == noErr) {
        BRLog("Disposed MIDI Output port", BRLogHandle::midi());
    } else {
        BRLog("Error disposing  MIDI Output port: " + std::to_string(status), BRLogHandle::midi(), OSLogType::error);
    }
    // Cleared even when disposal failed, so the next openOutput creates a fresh port instead of
    // using the old reference.
    outputPort_ = 0;
}

void BRMIDI::closeOutputByName(const std::string& name) {
    auto names = destinationNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return;
    closeOutput(uidForDestinationAtIndex(static_cast<int>(it - names.begin())));
}

void BRMIDI::closeOutputByIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= destinationNames().size()) return;
    closeOutput(uidForDestinationAtIndex(index));
}

// Drops the destinations but leaves the output port open; a later openOutput reuses it.
void BRMIDI::clearEndpoints() {
    std::lock_guard lock(mutex_);
    endpoints_.clear();
}

// Copies the endpoints, port and virtual source under the lock and makes the CoreMIDI calls after
// releasing it, so sending doesn't hold up threads that open or close outputs. A change made
// meanwhile takes effect with the next message.
void BRMIDI::send(const MIDIPacketList* list) {
    std::map<MIDIUniqueID, MIDIEndpointRef> destinations;
    MIDIPortRef port;
    MIDIEndpointRef virtualOutput;
    {
        std::lock_guard lock(mutex_);
        destinations = endpoints_;
        port = outputPort_;
        virtualOutput = virtualOutput_;
    }
    for (const auto& [uid, endpoint] : destinations) {
        OSStatus status = MIDISend(port, endpoint, list);
        // A failing destination is logged and the loop goes on, so the others still get the
        // message.
        if (status != noErr) BRLog("error sending midi: " + std::to_string(status), BRLogHandle::midi(), OSLogType::error);
    }
    // Programs listening to the virtual source get a copy as well, even when no destination is
    // open.
    if (virtualOutput != 0) MIDIReceived(virtualOutput, list);
}

// Builds a one-packet list in a buffer sized to the data, so 3 bytes need 17. The offset goes into
// the packet as its time stamp.
void BRMIDI::sendMessage(const std::vector<std::uint8_t>& data, MIDITimeStamp offset) {
    std::size_t size = data.size() + kMIDIPacketListHeaderSize + kMIDIPacketHeaderSize;
    if (size > kMaxPacketListSize) {
        BRLog("error sending midi : data array is too large, requires a buffer larger than 65536", BRLogHandle::midi(), OSLogType::error);
        return;
    }
    MIDIPacketListBuffer buffer(size);
    if (!buffer.add(offset, data)) {
        BRLog("error sending midi: Failed to add packet to packet list.", BRLogHandle::midi(), OSLogType::error);
        return;
    }
    send(buffer.list());
}

// Sends the event's bytes with stamp 0; the time stamp the event carries is not used.
void BRMIDI::sendEvent(const BRMIDIEvent& event) { sendMessage(event.data, 0); }

// Uses the small fixed buffer, so data longer than 258 bytes fails in add, is logged and isn't
// sent.
void BRMIDI::sendMessageWithTime(const std::vector<std::uint8_t>& data, MIDITimeStamp time) {
    MIDIPacketListBuffer buffer(kTimedPacketListSize);
    if (!buffer.add(time, data)) {
        BRLog("error sending midi: Failed to add packet to packet list.", BRLogHandle::midi(), OSLogType::error);
        return;
    }
    send(buffer.list());
}

// Data bytes keep their low seven bits, as MIDI reserves the high bit for status bytes. Note 200
// becomes 72, and velocity 128 becomes 0, which receivers treat as a note-off.
void BRMIDI::sendNoteOnMessage(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    sendMessage({statusByte(0x90, channel), static_cast<std::uint8_t>(noteNumber & 0x7F),
                 static_cast<std::uint8_t>(velocity & 0x7F)});
}

void BRMIDI::sendNoteOffMessage(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    sendMessage({statusByte(0x80, channel), static_cast<std::uint8_t>(noteNumber & 0x7F),
                 static_cast<std::uint8_t>(velocity & 0x7F)});
}

void BRMIDI::sendControllerMessage(std::uint8_t control, std::uint8_t value, std::uint8_t channel) {
    sendMessage({statusByte(0xB0, channel), static_cast<std::uint8_t>(control & 0x7F),
                 static_cast<std::uint8_t>(value & 0x7F)});
}

// Splits a 14-bit value into two 7-bit bytes, low part first. The centre, 8192, becomes 0x00 0x40.
// Bits above the fourteenth are dropped, so 65535 sends the same 0x7F 0x7F as 16383.
void BRMIDI::sendPitchBendMessage(std::uint16_t value, std::uint8_t channel) {
    sendMessage({statusByte(0xE0, channel), static_cast<std::uint8_t>(value & 0x7F),
                 static_cast<std::uint8_t>((value >> 7) & 0x7F)});
}

// Same bytes as the untimed version, but stamped with the given time; three bytes fit easily in
// the fixed buffer.
void BRMIDI::sendNoteOnMessageWithTime(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                       MIDITimeStamp time) {
    sendMessageWithTime({statusByte(0x90, channel), static_cast<std::uint8_t>(noteNumber & 0x7F),
                         static_cast<std::uint8_t>(velocity & 0x7F)},
                        time);
}

void BRMIDI::sendNoteOffMessageWithTime(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                        MIDITimeStamp time) {
    sendMessageWithTime({statusByte(0x80, channel), static_cast<std::uint8_t>(noteNumber & 0x7F),
                         static_cast<std::uint8_t>(velocity & 0x7F)},
                        time);
}
