/*
 * Puts short forms around the platform's parameter and tree factories. The range overloads narrow
 * their bounds and end up in the one function that calls the platform with the optional parts left
 * out, and a tree built here formats its values through BRParameterValueText.
 */
#include "brindle/internals/AUParameterExt.hpp"

#include <cstdio>

std::shared_ptr<AUParameter> AUParameterExt::parameterWithIdentifier(std::string identifier, std::string name,
                                                                     AUParameterAddress address, AUValue min,
                                                                     AUValue max, AudioUnitParameterUnit unit,
                                                                     AudioUnitParameterOptions flags) {
    return AUParameterTree::createParameter(std::move(identifier), std::move(name), address, min, max, unit,
                                            std::nullopt, flags, std::nullopt, std::nullopt);
}

std::shared_ptr<AUParameterTree> AUParameterTreeExt::treeWithChildren(
    std::vector<std::shared_ptr<AUParameterNode>> children) {
    auto tree = AUParameterTree::createTree(std::move(children));
    // The callback captures nothing, so it doesn't keep the tree or its parameters alive. A value
    // of 0.5 is shown as "0.500".
    tree->setImplementorStringFromValueCallback(
        [](AUParameter* p, const AUValue* v) { return BRParameterValueText(p, v, "%.3f"); });
    return tree;
}

std::string BRParameterValueText(const AUParameter* parameter, const AUValue* value, const char* format) {
    // A given value wins over the parameter's current one, and with neither the text is that of 0.
    const AUValue v = value ? *value : (parameter ? parameter->value() : 0.0f);
    // Longer text is cut to 63 characters and the terminator. With "%.3f" the largest float takes
    // 43, so it fits.
    char text[64];
    // The format must take a single double, as "%.3f" does; "%d" would be undefined behaviour.
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

std::shared_ptr<AUParameter> AUParameterExt::parameterWithIdentifier(std::string identifier, std::string name,
                                                                     AUParameterAddress address,
                                                                     ClosedRange<double> range,
                                                                     AudioUnitParameterUnit unit,
                                                                     AudioUnitParameterOptions flags) {
    // A bound such as 0.1 becomes the nearest float, so a range read back may differ slightly from
    // the one given.
    return parameterWithIdentifier(std::move(identifier), std::move(name), address,
                                   static_cast<AUValue>(range.lowerBound), static_cast<AUValue>(range.upperBound),
                                   unit, flags);
}

std::shared_ptr<AUParameter> AUParameterTreeExt::createParameter(std::string identifier, std::string name,
                                                                 AUParameterAddress address, ClosedRange<double> range,
                                                                 AudioUnitParameterUnit unit,
                                                                 AudioUnitParameterOptions flags) {
    return AUParameterExt::parameterWithIdentifier(std::move(identifier), std::move(name), address, range, unit, flags);
}

std::shared_ptr<AUParameter> AUParameterTreeExt::parameterForKey(const AUParameterTree& tree, const std::string& key) {
    return std::dynamic_pointer_cast<AUParameter>(tree.valueForKey(key));
}
