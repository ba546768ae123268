#pragma once
// The unit set-up shared by the nodes over a registered framework unit.
#include <memory>
#include <optional>
#include <source_location>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRLog.hpp"

// Registers the node type's unit class and instantiates its unit; in-process units arrive before
// this returns. Once the unit is there and the node still exists, the unit becomes the node's unit
// and platform node, and `setUp(node, unit)` gets the unit as the node's unit class (null when it
// is of another class). A node gone by then is logged at the caller's place.
template <class Node, class SetUp>
void BRInstantiateNodeUnit(const std::shared_ptr<Node>& node, SetUp&& setUp,
                           std::source_location where = std::source_location::current()) {
    BRComponent<Node>::registerComponent();
    std::weak_ptr<Node> weak = node;
    BRInstantiate(Node::ComponentDescription(), [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        auto self = weak.lock();
        if (!self) {
            BRLog(BRLogFirst("Error: self is nil", where));
            return;
        }
        self->setAvAudioUnit(unit);
        self->setAvAudioNode(unit);
        setUp(self, std::dynamic_pointer_cast<typename Node::BRAudioUnitType>(unit->auAudioUnit()));
    });
}

// For a node whose constructor instantiates its unit (so no owner can be held weakly yet): the
// unit becomes the node's unit and platform node; returns it as the node's unit class (null when
// none came or it is of another class).
template <class Node>
std::shared_ptr<typename Node::BRAudioUnitType> BRInstantiateOwnUnit(Node& node) {
    BRComponent<Node>::registerComponent();
    std::shared_ptr<typename Node::BRAudioUnitType> own;
    BRInstantiate(Node::ComponentDescription(), [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        node.setAvAudioUnit(unit);
        node.setAvAudioNode(unit);
        own = std::dynamic_pointer_cast<typename Node::BRAudioUnitType>(unit->auAudioUnit());
    });
    return own;
}
