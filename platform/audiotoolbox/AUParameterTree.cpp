/*
 * Builds the root group with an address index over the parameters below it, and supplies the
 * factories for the node types. Nodes are made from the bottom up, since a group or tree takes its
 * finished children in its constructor.
 */
#include "platform/audiotoolbox/AUParameterTree.hpp"

AUParameterTree::AUParameterTree(std::vector<std::shared_ptr<AUParameterNode>> children)
    : AUParameterGroup("", "", std::move(children)) {
    // The base constructor has already taken the children, so allParameters can walk them. The
    // index is filled just this once, and emplace keeps the earlier entry when an address repeats.
    for (auto& p : allParameters()) byAddress_.emplace(p->address(), p);
}

std::shared_ptr<AUParameter> AUParameterTree::createParameter(
    std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
    AudioUnitParameterUnit unit, std::optional<std::string> unitName, AudioUnitParameterOptions flags,
    std::optional<std::vector<std::string>> valueStrings, std::optional<std::vector<AUParameterAddress>> dependents) {
    return std::make_shared<AUParameter>(std::move(identifier), std::move(name), address, min, max, unit,
                                         std::move(unitName), flags, std::move(valueStrings), std::move(dependents));
}

std::shared_ptr<AUParameterGroup> AUParameterTree::createGroup(std::string identifier, std::string name,
                                                               std::vector<std::shared_ptr<AUParameterNode>> children) {
    return std::make_shared<AUParameterGroup>(std::move(identifier), std::move(name), std::move(children));
}

std::shared_ptr<AUParameterTree> AUParameterTree::createTree(std::vector<std::shared_ptr<AUParameterNode>> children) {
    return std::make_shared<AUParameterTree>(std::move(children));
}

std::shared_ptr<AUParameter> AUParameterTree::parameterWithAddress(AUParameterAddress address) const {
    auto it = byAddress_.find(address);
    // The index shares ownership, so the parameter found stays valid for the caller even after the
    // tree is gone.
    return it == byAddress_.end() ? nullptr : it->second;
}

std::shared_ptr<AUParameter> AUParameterTree::parameterWithID(AudioUnitParameterID paramID, AudioUnitScope scope,
                                                              AudioUnitElement element) const {
    if (scope != 0 || element != 0) return nullptr;  // only global parameters here
    // The ID is used directly as the address.
    return parameterWithAddress(paramID);
}
