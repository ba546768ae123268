/*
 * Packets from opened sources are decoded per port, passed through the transformers, filtered by
 * status byte and handed to the listeners as typed calls; the rest opens and closes the ports and
 * forwards client notifications. `mutex_` guards the client, ports and endpoints, `listsMutex_`
 * the listener and transformer lists. Callbacks run on list copies with `listsMutex_` released, so
 * a listener may add or remove listeners while being called. Identifier 0 means every source when
 * opening or closing, so an index or identifier has to be checked before it is passed on.
 */
#include "brindle/midi/BRMIDI.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/MIDIObjectProperties.hpp"
#include "brindle/midi/BRMIDIPacketDecoder.hpp"
#include "platform/coremidi/MIDINetworkSession.hpp"

namespace {
// System bytes delivered to listeners, one bit per byte from 0xF0 (0xFF is left out).
constexpr unsigned kSystemDeliveryMask = 0x5DCF;

// Channel messages pass on status alone; from 0xF0 up the byte needs its bit. 0xFE shifts by 14
// and finds a set bit, so it passes; 0xF9 shifts by 9 and finds a clear one. A first byte below
// 0x80 is no status and fails both tests.
bool deliverable(std::uint8_t status) {
    if (status >= 0x80 && status <= 0xEF) return true;
    return status >= 0xF0 && ((kSystemDeliveryMask >> (status - 0xF0)) & 1u);
}

// Callers hold `listsMutex_`. The copied shared pointers keep each entry alive through a delivery
// even if it is removed meanwhile; a null list reads as empty.
template <class T>
std::vector<T> copyOf(const std::shared_ptr<const std::vector<T>>& list) {
    return list ? *list : std::vector<T>{};
}

}  // namespace

std::shared_ptr<BRMIDI> BRMIDI::create() {
    // `init` is a separate step because `weak_from_this` gives an empty pointer until a shared
    // pointer owns the object; run from the constructor, it would leave the notification block
    // without a hub.
    std::shared_ptr<BRMIDI> hub(new BRMIDI());
    hub->init();
    return hub;
}

void BRMIDI::init() {
    BRLog("Initializing MIDI", BRLogHandle::midi());
    auto& session = MIDINetworkSession::defaultSession();
    session.setEnabled(true);
    session.setConnectionPolicy(MIDINetworkConnectionPolicy::hostsInContactList);
    std::lock_guard lock(mutex_);
    if (client_ != 0) return;
    std::weak_ptr<BRMIDI> weak = weak_from_this();
    OSStatus status = MIDIClientCreateWithBlock(clientName, &client_, [weak](const MIDINotification* message) {
        if (auto hub = weak.lock()) hub->notify(message);
    });
    if (status != noErr) {
        BRLog("Error creating MIDI client: " + std::to_string(status), BRLogHandle::midi(), OSLogType::error);
        client_ = 0;
    }
}

BRMIDI::~BRMIDI() {
    // Disposing the client takes its ports and virtual endpoints with it.
    if (client_ != 0) MIDIClientDispose(client_);
}

void BRMIDI::notify(const MIDINotification* message) {
    if (!message) return;
    for (const auto& listener : listeners()) {
        switch (message->messageID) {
            case kMIDIMsgSetupChanged:
                listener->receivedMIDISetupChange();
                break;
            case kMIDIMsgPropertyChanged:
                // The message ID tells that the notification is the head of this larger struct, so
                // the cast belongs to this case only.
                listener->receivedMIDIPropertyChange(
                    *reinterpret_cast<const MIDIObjectPropertyChangeNotification*>(message));
                break;
            default:
                listener->receivedMIDINotification(*message);
                break;
        }
    }
}

MIDIClientRef BRMIDI::client() const {
    std::lock_guard lock(mutex_);
    return client_;
}

std::map<MIDIUniqueID, MIDIPortRef> BRMIDI::inputPorts() const {
    std::lock_guard lock(mutex_);
    return inputPorts_;
}

std::map<MIDIUniqueID, MIDIEndpointRef> BRMIDI::inputEndpoints() const {
    std::lock_guard lock(mutex_);
    return inputEndpoints_;
}

MIDIEndpointRef BRMIDI::virtualInput() const {
    std::lock_guard lock(mutex_);
    return virtualInput_;
}

MIDIPortRef BRMIDI::outputPort() const {
    std::lock_guard lock(mutex_);
    return outputPort_;
}

MIDIEndpointRef BRMIDI::virtualOutput() const {
    std::lock_guard lock(mutex_);
    return virtualOutput_;
}

std::string BRMIDI::outputPortName() const {
    std::lock_guard lock(mutex_);
    return outputPortName_;
}

void BRMIDI::setOutputPortName(std::string name) {
    std::lock_guard lock(mutex_);
    outputPortName_ = std::move(name);
}

std::map<MIDIUniqueID, MIDIEndpointRef> BRMIDI::endpoints() const {
    std::lock_guard lock(mutex_);
    return endpoints_;
}

// Listeners and transformers: each change publishes a new list.

std::vector<std::shared_ptr<BRMIDIListener>> BRMIDI::listeners() const {
    std::lock_guard lock(listsMutex_);
    return copyOf(listeners_);
}

// Null is ignored because delivery and `removeListener` use the entries without a check.
void BRMIDI::addListener(std::shared_ptr<BRMIDIListener> listener) {
    if (!listener) return;
    std::lock_guard lock(listsMutex_);
    auto list = copyOf(listeners_);
    list.push_back(std::move(listener));
    listeners_ = std::make_shared<const std::vector<std::shared_ptr<BRMIDIListener>>>(std::move(list));
}

void BRMIDI::removeListener(const BRMIDIListener& listener) {
    // The old list goes after the lock: a listener that dies with it may remove itself here.
    std::shared_ptr<const std::vector<std::shared_ptr<BRMIDIListener>>> old;
    std::lock_guard lock(listsMutex_);
    old = listeners_;
    auto list = copyOf(listeners_);
    // Drops every entry equal to the listener, so one added twice goes in a single call.
    std::erase_if(list, [&](const auto& entry) { return entry->isEqualTo(listener); });
    listeners_ = std::make_shared<const std::vector<std::shared_ptr<BRMIDIListener>>>(std::move(list));
}

void BRMIDI::clearListeners() {
    std::shared_ptr<const std::vector<std::shared_ptr<BRMIDIListener>>> old;  // released after the lock
    std::lock_guard lock(listsMutex_);
    old = listeners_;
    listeners_ = std::make_shared<const std::vector<std::shared_ptr<BRMIDIListener>>>();
}

std::vector<std::shared_ptr<BRMIDITransformer>> BRMIDI::transformers() const {
    std::lock_guard lock(listsMutex_);
    return copyOf(transformers_);
}

// Order matters: transformers run in the order added, each on the output of the one before.
void BRMIDI::addTransformer(std::shared_ptr<BRMIDITransformer> transformer) {
    if (!transformer) return;
    std::lock_guard lock(listsMutex_);
    auto list = copyOf(transformers_);
    list.push_back(std::move(transformer));
    transformers_ = std::make_shared<const std::vector<std::shared_ptr<BRMIDITransformer>>>(std::move(list));
}

void BRMIDI::removeTransformer(const BRMIDITransformer& transformer) {
    std::lock_guard lock(listsMutex_);
    auto list = copyOf(transformers_);
    std::erase_if(list, [&](const auto& entry) { return entry->isEqualTo(transformer); });
    transformers_ = std::make_shared<const std::vector<std::shared_ptr<BRMIDITransformer>>>(std::move(list));
}

void BRMIDI::clearTransformers() {
    std::lock_guard lock(listsMutex_);
    transformers_ = std::make_shared<const std::vector<std::shared_ptr<BRMIDITransformer>>>();
}

// Sources.

std::vector<std::string> BRMIDI::inputNames() const {
    std::vector<std::string> names;
    for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) {
        names.push_back(midiStringProperty(MIDIGetSource(i), kMIDIPropertyName));
    }
    return names;
}

std::vector<MIDIUniqueID> BRMIDI::inputUIDs() const {
    std::vector<MIDIUniqueID> uids;
    for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) uids.push_back(midiUniqueID(MIDIGetSource(i)));
    return uids;
}

std::optional<std::string> BRMIDI::inputName(MIDIUniqueID uid) const {
    for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) {
        MIDIEndpointRef source = MIDIGetSource(i);
        if (midiUniqueID(source) == uid) return midiStringProperty(source, kMIDIPropertyName);
    }
    return std::nullopt;
}

// A negative index gives 0, which `openInput` and `closeInput` read as every source, so the
// by-index callers check the range first.
MIDIUniqueID BRMIDI::uidForInputAtIndex(int index) const {
    return index < 0 ? 0 : midiUniqueID(MIDIGetSource(static_cast<ItemCount>(index)));
}

// Inputs.

MIDIReadBlock BRMIDI::readBlock(MIDIUniqueID uid, bool transform) {
    std::weak_ptr<BRMIDI> weak = weak_from_this();
    // Made once per block and captured by shared pointer, so data split over several packets is
    // gathered across calls, and copies of the block continue the same state.
    auto decoder = std::make_shared<BRMIDIPacketDecoder>();
    if (transform) {
        return [weak, decoder, uid](const MIDIPacketList* list, void*) {
            if (auto hub = weak.lock()) hub->receive(list, *decoder, uid);
        };
    }
    // The virtual input hands every decoded event straight to the listeners.
    return [weak, decoder, uid](const MIDIPacketList* list, void*) {
        auto hub = weak.lock();
        if (!hub) return;
        BRMIDIPacketDecoder::forEachPacket(list, [&](const MIDIPacket& packet) {
            for (const auto& event : decoder->events(packet)) hub->handleMIDIMessage(event, uid);
        });
    };
}

void BRMIDI::receive(const MIDIPacketList* list, BRMIDIPacketDecoder& decoder, MIDIUniqueID uid) {
    BRMIDIPacketDecoder::forEachPacket(list, [&](const MIDIPacket& packet) {
        auto events = decoder.events(packet);
        // The list is read anew for each packet, so a transformer added or removed during a
        // delivery counts from the next packet on.
        for (const auto& transformer : transformers()) events = transformer->transform(events);
        for (const auto& event : events) {
            // Checked after the transformers, so what they produce is filtered too; an event left
            // without bytes is dropped before its first byte is read.
            if (!event.data.empty() && deliverable(event.data[0])) handleMIDIMessage(event, uid);
        }
    });
}

void BRMIDI::openInput(MIDIUniqueID uid) {
    std::lock_guard lock(mutex_);
    auto uids = inputUIDs();
    // Sources may come or go between the two reads; the smaller count keeps `i` inside `uids`.
    ItemCount count = std::min<ItemCount>(uids.size(), MIDIGetNumberOfSources());
    for (ItemCount i = 0; i < count; ++i) {
        MIDIUniqueID sourceUID = uids[i];
        if (uid != 0 && sourceUID != uid) continue;
        // Ports are keyed by the source's own identifier, so opening all sources after opening one
        // adds only the rest.
        if (inputPorts_.count(sourceUID)) continue;
        MIDIPortRef port = 0;
        // Events carry `uid` as requested, not `sourceUID`: with 0, listeners see input 0 for
        // every port opened by this call.
        OSStatus status = MIDIInputPortCreateWithBlock(client_, inputPortName, &port, readBlock(uid, true));
        if (status != noErr) {
            BRLog("Error creating MIDI Input Port: " + std::to_string(status), BRLogHandle::general());
            continue;
        }
        MIDIEndpointRef source = MIDIGetSource(i);
        MIDIPortConnectSource(port, source, nullptr);
        inputPorts_[sourceUID] = port;
        inputEndpoints_[sourceUID] = source;
    }
}

namespace {
// The first of several equal names wins. The position doubles as the CoreMIDI source index, since
// `inputNames` adds one entry per source in index order.
std::optional<std::size_t> indexOf(const std::vector<std::string>& names, const std::string& name) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
}
}  // namespace

void BRMIDI::openInputByName(const std::string& name) {
    auto index = indexOf(inputNames(), name);
    if (!index) {
        BRLog("No MIDI input named '" + name + "'", BRLogHandle::midi());
        return;
    }
    openInput(uidForInputAtIndex(static_cast<int>(*index)));
}

void BRMIDI::openInputByIndex(int index) {
    // Also keeps -1 from turning into identifier 0, which would open every source.
    if (index < 0 || static_cast<ItemCount>(index) >= MIDIGetNumberOfSources()) return;
    openInput(uidForInputAtIndex(index));
}

// The caller holds `mutex_`. A source without an open port is passed over silently. A failed
// disconnect is only logged and disposal is tried anyway; the entries leave both maps once
// disposal succeeds, so after a failure the close can be repeated, and until then `openInput`
// skips the source.
void BRMIDI::closeInputPort(MIDIUniqueID key) {
    auto endpoint = inputEndpoints_.find(key);
    if (endpoint == inputEndpoints_.end()) return;
    MIDIPortRef port = inputPorts_[key];
    // Falls back to the number because the source may have vanished while its port is still open.
    std::string name = inputName(key).value_or(std::to_string(key));
    OSStatus status = MIDIPortDisconnectSource(port, endpoint->second);
    if (status == noErr) {
        BRLog("Disconnected " + name + " and removed it from endpoints and input ports", BRLogHandle::midi());
    } else {
        BRLog("Error disconnecting MIDI port: " + std::to_string(status), BRLogHandle::midi(), OSLogType::error);
    }
    status = MIDIPortDispose(port);
    if (status == noErr) {
        BRLog("Disposed " + name, BRLogHandle::midi());
        // Gone with its port, even when its source had vanished already.
        inputEndpoints_.erase(key);
        inputPorts_.erase(key);
    } else {
        BRLog("Error displosing  MIDI port: " + std::to_string(status), BRLogHandle::midi(), OSLogType::error);
    }
}

void BRMIDI::closeInput(MIDIUniqueID uid) {
    std::lock_guard lock(mutex_);
    if (uid == 0) {
        // Keys are copied first: `closeInputPort` erases from `inputPorts_`, which would
        // invalidate the iterator of a loop running over it.
        std::vector<MIDIUniqueID> keys;
        for (const auto& [key, port] : inputPorts_) keys.push_back(key);
        for (MIDIUniqueID key : keys) {
            BRLog("Closing MIDI Input '" + inputName(key).value_or("") + "'", BRLogHandle::midi());
            closeInputPort(key);
        }
        return;
    }
    // A given identifier needs a current source; ports whose source has vanished are reached
    // through 0, which goes by the open ports instead.
    auto name = inputName(uid);
    if (!name) {
        BRLog("Trying to close midi input " + std::to_string(uid) + ", but no name was found", BRLogHandle::midi());
        return;
    }
    BRLog("Closing MIDI Input '" + *name + "'", BRLogHandle::midi());
    closeInputPort(uid);
}

void BRMIDI::closeInputByName(const std::string& name) {
    auto index = indexOf(inputNames(), name);
    if (!index) {
        BRLog("No MIDI input named '" + name + "'", BRLogHandle::midi());
        return;
    }
    closeInput(uidForInputAtIndex(static_cast<int>(*index)));
}

void BRMIDI::closeInputByIndex(int index) {
    if (index < 0 || static_cast<ItemCount>(index) >= MIDIGetNumberOfSources()) return;
    closeInput(uidForInputAtIndex(index));
}

void BRMIDI::closeAllInputs() {
    BRLog("Closing All Inputs", BRLogHandle::midi());
    for (MIDIUniqueID uid : inputUIDs()) {
        // Passing 0 on would close every port at once instead of this source's.
        if (uid != 0) closeInput(uid);
    }
}

// Delivery.

void BRMIDI::handleMIDIMessage(const BRMIDIEvent& event, MIDIPortID fromInput) {
    const auto& d = event.data;
    const MIDITimeStamp offset = event.offset;
    for (const auto& listener : listeners()) {
        // Status 0x93 splits into kind 9 and channel 3; empty data gives 0, which matches no
        // branch and ends in the log line.
        std::uint8_t s = d.empty() ? 0 : d[0];
        std::uint8_t channel = s & 0x0F;
        std::uint8_t kind = s >> 4;
        // Length is tested before the data bytes are read: a note-on of only two bytes matches no
        // branch and is logged, once per listener.
        bool twoData = d.size() >= 3;
        if (kind == 0x8 && twoData) {
            listener->receivedMIDINoteOff(d[1], d[2], channel, fromInput, offset);
        } else if (kind == 0x9 && twoData) {
            if (d[2] == 0) {
                listener->receivedMIDINoteOff(d[1], 0, channel, fromInput, offset);
            } else {
                listener->receivedMIDINoteOn(d[1], d[2], channel, fromInput, offset);
            }
        } else if (kind == 0xA && twoData) {
            listener->receivedMIDIAftertouch(d[1], d[2], channel, fromInput, offset);
        } else if (kind == 0xB && twoData) {
            listener->receivedMIDIController(d[1], d[2], channel, fromInput, offset);
        } else if (kind == 0xC && d.size() >= 2) {
            listener->receivedMIDIProgramChange(d[1], channel, fromInput, offset);
        } else if (kind == 0xD && d.size() >= 2) {
            listener->receivedMIDIAftertouch(d[1], channel, fromInput, offset);
        } else if (kind == 0xE && twoData) {
            // The low seven bits come first, so 7-bit data gives 0 to 16,383: bytes 0 and 64 make
            // 8,192, the centre.
            listener->receivedMIDIPitchWheel(static_cast<std::uint16_t>(d[1] + 128 * d[2]), channel, fromInput,
                                             offset);
        } else if (s >= 0xF0 && s <= 0xFE && event.command()) {
            listener->receivedMIDISystemCommand(d, fromInput, offset);
        } else {
            BRLog("No usable status detected in handleMIDIMessage", BRLogHandle::midi());
        }
    }
}
