#pragma once
// How the sampler and synth nodes make and drive their unit. Set-up registers the node type's
// unit, instantiates it and adopts it as the node's unit, looks up the tree handles of the
// settings hosts see (addresses 0, 1, … in order) and sends every property at once, in the node's
// order. Without a unit or tree "Parameter Tree Failed" is logged, placed at the node's caller.
#include <memory>
#include <source_location>
#include <span>

#include "brindle/internals/BRAudioUnitBase.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"

// The unit adopted by the node, or null.
std::shared_ptr<AUAudioUnit> BRInstantiateVoiceNodeUnit(BRNode& node, const AudioComponentDescription& description);

void BRSendVoiceNodeValues(BRAudioUnitBase* unit, std::span<const char* const> handleIdentifiers,
                           std::span<std::shared_ptr<AUParameter>> handles,
                           std::span<const AUParameterAddress> sendOrder, std::span<const double> values,
                           const std::source_location& where);

// The unit of the node's type, null when it could not be made.
template <class Node>
std::shared_ptr<typename Node::BRAudioUnitType> BRSetUpVoiceNode(
    Node& node, std::span<const char* const> handleIdentifiers, std::span<std::shared_ptr<AUParameter>> handles,
    std::span<const AUParameterAddress> sendOrder, std::span<const double> values,
    const std::source_location& where = std::source_location::current()) {
    BRComponent<Node>::registerComponent();
    auto unit = std::dynamic_pointer_cast<typename Node::BRAudioUnitType>(
        BRInstantiateVoiceNodeUnit(node, Node::ComponentDescription()));
    BRSendVoiceNodeValues(unit.get(), handleIdentifiers, handles, sendOrder, values, where);
    return unit;
}

// A property written on the node. A changed value goes through its tree handle when it has one,
// so hosts see it, otherwise straight to the unit.
void BRSendVoiceNodeProperty(BRAudioUnitBase* unit, std::span<const std::shared_ptr<AUParameter>> handles,
                             AUParameterAddress address, double oldValue, double value);
