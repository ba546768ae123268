#pragma once
// Short constructors for parameters and trees. A tree made here prints values with "%.3f".
#include <memory>
#include <string>
#include <vector>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/audiotoolbox/AUParameterTree.hpp"

// Readable, writable and rampable.
inline constexpr AudioUnitParameterOptions AudioUnitParameterOptionsDefault = 0xC2000000;

struct AUParameterExt {
    // No unit name, no value strings, no dependent parameters.
    static std::shared_ptr<AUParameter> parameterWithIdentifier(std::string identifier, std::string name,
                                                                AUParameterAddress address, AUValue min, AUValue max,
                                                                AudioUnitParameterUnit unit,
                                                                AudioUnitParameterOptions flags = 0);
    // The same over a range, its bounds narrowed to single precision.
    static std::shared_ptr<AUParameter> parameterWithIdentifier(std::string identifier, std::string name,
                                                                AUParameterAddress address, ClosedRange<double> range,
                                                                AudioUnitParameterUnit unit,
                                                                AudioUnitParameterOptions flags);
};

struct AUParameterTreeExt {
    static std::shared_ptr<AUParameterTree> treeWithChildren(std::vector<std::shared_ptr<AUParameterNode>> children);
    // The platform factory over a range: no unit name, value strings or dependent parameters.
    static std::shared_ptr<AUParameter> createParameter(std::string identifier, std::string name,
                                                        AUParameterAddress address, ClosedRange<double> range,
                                                        AudioUnitParameterUnit unit, AudioUnitParameterOptions flags);
    // The tree's child for the key when it is a parameter; null for a group or nothing.
    static std::shared_ptr<AUParameter> parameterForKey(const AUParameterTree& tree, const std::string& key);
};

// The text of a parameter's value (the given one, else its current value) in a printf format.
std::string BRParameterValueText(const AUParameter* parameter, const AUValue* value, const char* format);
