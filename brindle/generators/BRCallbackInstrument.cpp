/*
 * Turns node calls into calls on one unit, which the instantiation closure in create() stores in
 * unit_ and the destructor destroys; the forwarding methods test unit_ first, so without a unit a
 * note is dropped and setCallback() only updates callback_.
 */
#include "brindle/generators/BRCallbackInstrument.hpp"

#include "brindle/internals/BRNodeUnit.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"

const AudioComponentDescription& BRCallbackInstrument::ComponentDescription() {
    static const AudioComponentDescription desc = BRComponentDescription::instrument("clbk");
    return desc;
}

std::shared_ptr<BRCallbackInstrument> BRCallbackInstrument::create() {
    auto node = BRPolyphonicNode::make<BRCallbackInstrument>(Key{});
    BRInstantiateNodeUnit(node, [](const auto& self, auto unit) {
        self->setMidiInstrument(std::dynamic_pointer_cast<AVAudioUnitMIDIInstrument>(self->avAudioUnit()));
        self->unit_ = std::move(unit);
    });
    return node;
}

BRCallbackInstrument::~BRCallbackInstrument() {
    if (unit_) unit_->destroy();
}

void BRCallbackInstrument::setCallback(Callback callback) {
    // The lambda holds its own copy of the callback, taken before the move below leaves the
    // parameter unusable; the two steps cannot be swapped.
    if (unit_) unit_->setCallback([callback](std::uint8_t s, std::uint8_t d1, std::uint8_t d2) { callback(s, d1, d2); });
    callback_ = std::move(callback);
}

void BRCallbackInstrument::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t, double) {
    if (unit_) unit_->startNote(noteNumber, velocity);
}

void BRCallbackInstrument::stop(std::uint8_t noteNumber) {
    if (unit_) unit_->stopNote(noteNumber);
}
