/*
 * Attaches, detaches and connects platform nodes through the shared engine, and holds the tuning
 * table common to polyphonic nodes. Detaching and connecting go through avAudioUnitOrNode, which
 * prefers the unit. A note played without a frequency gets one from the table and continues in the
 * overload that takes it.
 */
#include "brindle/internals/BRNode.hpp"

#include <mutex>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

BRNode::BRNode() : avAudioNode_(std::make_shared<AVAudioNode>()) {}

BRNode::BRNode(std::shared_ptr<AVAudioNode> avAudioNode, bool attach) : avAudioNode_(std::move(avAudioNode)) {
    attachIfAsked(avAudioNode_, attach);
}

BRNode::BRNode(std::shared_ptr<AVAudioUnit> avAudioUnit, bool attach)
    : avAudioNode_(avAudioUnit), avAudioUnit_(std::move(avAudioUnit)) {
    attachIfAsked(avAudioNode_, attach);
}

void BRNode::attachIfAsked(const std::shared_ptr<AVAudioNode>& node, bool attach) {
    if (attach && node) BRManager::engine()->attach(node);
}

std::shared_ptr<AVAudioNode> BRNode::avAudioUnitOrNode() const {
    // The virtual getters are used rather than the fields, so a subclass that overrides them
    // decides which node is taken.
    if (auto unit = avAudioUnit()) return unit;
    return avAudioNode();
}

void BRNode::detach() {
    auto node = avAudioUnitOrNode();
    if (node && node->engine()) BRManager::engine()->detach(node);
}

void BRNode::disconnect(const std::vector<std::shared_ptr<AVAudioNode>>& nodes) { BRManager::detach(nodes); }

void BRNode::addConnectionPoint(const std::shared_ptr<BRNode>& node, std::int64_t bus) {
    // The list is extended and set back as a whole, which keeps existing destinations.
    auto list = connectionPoints();
    // Negative buses become 0 before the cast, so -1 gives bus 0.
    list.push_back(AVAudioConnectionPoint::create(node->avAudioUnitOrNode(), bus < 0 ? 0 : static_cast<AVAudioNodeBus>(bus)));
    setConnectionPoints(list);
}

namespace {
std::mutex gTuningMutex;
// Callers hold gTuningMutex while using the returned reference.
std::shared_ptr<BRTuningTable>& tuningSlot() {
    static std::shared_ptr<BRTuningTable> table;
    return table;
}
}  // namespace

std::shared_ptr<BRTuningTable> BRPolyphonicNode::tuningTable() {
    std::lock_guard lock(gTuningMutex);
    auto& table = tuningSlot();
    // Also runs after setTuningTable was given null, so callers get a default table instead of
    // null.
    if (!table) table = std::make_shared<BRTuningTable>();
    return table;
}

void BRPolyphonicNode::setTuningTable(std::shared_ptr<BRTuningTable> table) {
    std::lock_guard lock(gTuningMutex);
    tuningSlot() = std::move(table);
}

void BRPolyphonicNode::play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel) {
    BRLog("Playing note: " + swiftDescription(noteNumber) + ", velocity: " + swiftDescription(velocity) +
          ", frequency: " + swiftDescription(frequency) + ", channel: " + swiftDescription(channel) + ", " +
          "override in subclass");
}

void BRPolyphonicNode::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double) {
    if (noteNumber >= BRTuningTableBase::midiNoteCount) return;
    // The double in third place selects the frequency overload, and the call is virtual, so a
    // subclass's version plays the note.
    play(noteNumber, velocity, tuningTable()->frequency(noteNumber), channel);
}

void BRPolyphonicNode::stop(std::uint8_t noteNumber) {
    BRLog("Stopping note " + swiftDescription(noteNumber) + ", override in subclass");
}
