/*
 * Connects virtual MIDI destinations to a node that may be destroyed while a packet list is
 * arriving. The callback reaches the node through a shared Target, held weakly, and turns the raw
 * pointer into an owning one before it calls the handler.
 */
#include "brindle/midi/nodes/BRMIDINodeDestination.hpp"

#include "brindle/internals/BRConnection.hpp"
#include "brindle/midi/BRMIDIPacketDecoder.hpp"

BRMIDINodeDestination::BRMIDINodeDestination(BROutput* node, Handler handler)
    : target_(std::make_shared<Target>()) {
    target_->node = node;
    target_->handler = std::move(handler);
}

// Taking the mutex waits for a callback that is reading the pointer, so `weak_from_this` is not
// called on a freed node.
BRMIDINodeDestination::~BRMIDINodeDestination() {
    {
        std::lock_guard lock(target_->mutex);
        target_->node = nullptr;
    }
    for (MIDIEndpointRef endpoint : endpoints_) MIDIEndpointDispose(endpoint);
}

OSStatus BRMIDINodeDestination::create(MIDIClientRef client, const std::string& name, MIDIEndpointRef* endpoint) {
    auto decoder = std::make_shared<BRMIDIPacketDecoder>();
    std::weak_ptr<Target> weakTarget = target_;
    OSStatus status = MIDIDestinationCreateWithBlock(
        client, name, endpoint, [weakTarget, decoder](const MIDIPacketList* list, void*) {
            auto target = weakTarget.lock();
            if (!target) return;
            std::shared_ptr<BROutput> node;
            {
                // Once the node's last owner has let go, the lock fails: nothing reaches a node
                // that is being taken apart.
                std::lock_guard lock(target->mutex);
                if (target->node) node = target->node->weak_from_this().lock();
            }
            // The mutex has to be free by now: if the last other owner lets go during delivery,
            // the node is destroyed on this thread when `node` goes out of scope, and the
            // destructor above takes the same mutex.
            if (!node) return;
            BRMIDIPacketDecoder::forEachPacket(list, [&](const MIDIPacket& packet) {
                for (const auto& event : decoder->events(packet)) target->handler(*node, event);
            });
        });
    if (status == noErr && endpoint) endpoints_.push_back(*endpoint);
    return status;
}
