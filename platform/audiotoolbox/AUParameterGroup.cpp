/*
 * Links children to their group and searches the hierarchy below it. The constructor sets the back
 * pointers that hooks, observers and key paths climb, and the destructor clears them.
 */
#include "platform/audiotoolbox/AUParameterGroup.hpp"

#include "platform/audiotoolbox/AUParameter.hpp"

AUParameterGroup::AUParameterGroup(std::string identifier, std::string displayName,
                                   std::vector<std::shared_ptr<AUParameterNode>> children)
    : AUParameterNode(std::move(identifier), std::move(displayName)), children_(std::move(children)) {
    for (auto& c : children_)
        if (c) c->parent_ = this;
}

AUParameterGroup::~AUParameterGroup() {
    // Shared children can outlive the group, so their pointers must not dangle. One since adopted
    // by another group keeps its new parent.
    for (auto& c : children_)
        if (c && c->parent_ == this) c->parent_ = nullptr;
}

std::vector<std::shared_ptr<AUParameter>> AUParameterGroup::allParameters() const {
    std::vector<std::shared_ptr<AUParameter>> out;
    for (const auto& c : children_) {
        // A null child fails both casts and is skipped.
        if (auto p = std::dynamic_pointer_cast<AUParameter>(c)) {
            out.push_back(p);
        } else if (auto g = std::dynamic_pointer_cast<AUParameterGroup>(c)) {
            auto more = g->allParameters();
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

std::shared_ptr<AUParameterNode> AUParameterGroup::valueForKey(const std::string& key) const {
    for (const auto& c : children_)
        if (c && c->identifier() == key) return c;
    return valueForKeyPath(key);
}

std::shared_ptr<AUParameterNode> AUParameterGroup::valueForKeyPath(const std::string& keyPath) const {
    auto dot = keyPath.find('.');
    if (dot == std::string::npos) {
        for (const auto& c : children_)
            if (c && c->identifier() == keyPath) return c;
        return nullptr;
    }
    auto head = keyPath.substr(0, dot);
    // For "env.b" the group "env" is asked for "b". The first group that matches decides, even if
    // its answer is null.
    for (const auto& c : children_)
        if (auto g = std::dynamic_pointer_cast<AUParameterGroup>(c); g && g->identifier() == head)
            return g->valueForKeyPath(keyPath.substr(dot + 1));
    return nullptr;
}
