#pragma once
// A group of parameters and further groups. It owns its children; they point back to it.
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AUParameterNode.hpp"

class AUParameterGroup : public AUParameterNode {
public:
    ~AUParameterGroup() override;

    const std::vector<std::shared_ptr<AUParameterNode>>& children() const { return children_; }
    // Every parameter below, depth first in child order.
    std::vector<std::shared_ptr<AUParameter>> allParameters() const;
    // The child with that identifier, or a descendant by key path ("group.param"); null when none.
    std::shared_ptr<AUParameterNode> valueForKey(const std::string& key) const;
    std::shared_ptr<AUParameterNode> valueForKeyPath(const std::string& keyPath) const;

    AUParameterGroup(std::string identifier, std::string displayName,
                     std::vector<std::shared_ptr<AUParameterNode>> children);

private:
    std::vector<std::shared_ptr<AUParameterNode>> children_;
};
