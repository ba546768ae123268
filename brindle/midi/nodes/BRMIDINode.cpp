/*
 * Turns note messages into `play` and `stop` calls on the wrapped node. Bytes from the destination
 * go through `handleMIDIBytes`, while listener calls go through `receivedMIDINoteOn`; both treat
 * velocity 0 as a stop and do nothing without a wrapped node.
 */
#include "brindle/midi/nodes/BRMIDINode.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/midi/BRMIDI.hpp"

// Without a node the audio members are not set here, but the destination is still created.
// `destination_` is declared last, so it is destroyed first, while the wrapped node is still held.
BRMIDINode::BRMIDINode(std::shared_ptr<BRPolyphonicNode> node, const std::optional<std::string>& midiOutputName)
    : internalNode_(std::move(node)), destination_(this, [](BROutput& self, const BRMIDIEvent& event) {
          // Called directly: an override of handleMIDIBytes does not change what the destination does.
          if (event.data.size() >= 3) {
              static_cast<BRMIDINode&>(self).BRMIDINode::handleMIDIBytes(event.data[0], event.data[1], event.data[2]);
          }
      }) {
    if (internalNode_) {
        setAvAudioNode(internalNode_->avAudioNode());
        setAvAudioUnit(internalNode_->avAudioUnit());
    }
    enableMIDI(BRManager::midi()->client(), midiOutputName.value_or("Unnamed"));
}

void BRMIDINode::enableMIDI(MIDIClientRef client, const std::string& name) {
    CheckError(destination_.create(client, name, &midiIn_));
}

// A status below 0x80 is a data byte and 0xF0 upwards is a system message, so both are passed
// over; 0x91 splits into kind 9 and channel 1. `stop` takes only the note number, so the channel
// of a note-off is not used.
void BRMIDINode::handleMIDIBytes(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (!internalNode_ || status < 0x80 || status >= 0xF0) return;
    const std::uint8_t kind = status >> 4;
    if (kind == 0x9 && data2 > 0) {
        internalNode_->play(data1, data2, static_cast<std::uint8_t>(status & 0x0F), 0.0);
    } else if (kind == 0x8 || kind == 0x9) {
        internalNode_->stop(data1);
    }
}

void BRMIDINode::receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                    MIDITimeStamp) {
    if (!internalNode_) return;
    if (velocity > 0) {
        internalNode_->play(noteNumber, velocity, channel, 0.0);
    } else {
        internalNode_->stop(noteNumber);
    }
}

void BRMIDINode::receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                    MIDIPortID, MIDITimeStamp offset) {
    receivedMIDINoteOn(noteNumber, velocity, channel, offset);
}
