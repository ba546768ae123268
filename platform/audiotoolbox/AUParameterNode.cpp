/*
 * Builds key paths by climbing the parent pointers and passes observer registration on to the
 * node's own list.
 */
#include "platform/audiotoolbox/AUParameterNode.hpp"

#include "platform/audiotoolbox/AUParameterGroup.hpp"
#include "platform/audiotoolbox/AUParameterTree.hpp"

AUParameterNode::AUParameterNode(std::string identifier, std::string displayName)
    : identifier_(std::move(identifier)), displayName_(std::move(displayName)) {}

AUParameterNode::~AUParameterNode() = default;

const AUParameterNode* AUParameterNode::parentBase() const { return parent_; }

std::string AUParameterNode::keyPath() const {
    std::string path = identifier_;
    // A group without a parent is taken as the root and left out: b in env under a tree gives
    // "env.b", but just "b" while env is detached.
    for (const AUParameterGroup* g = parent_; g && g->parentNode(); g = g->parentNode())
        path = g->identifier() + "." + path;
    return path;
}

AUParameterObserverToken AUParameterNode::tokenByAddingParameterObserver(AUParameterObserver observer) {
    return observers_.add(std::move(observer));
}

void AUParameterNode::removeParameterObserver(AUParameterObserverToken token) { observers_.remove(token); }
