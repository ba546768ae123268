#pragma once
// Short constructors for parameters and trees. A tree made here prints values with "%.3f".
#include <memory>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AUParameterTree.hpp"

struct AUParameterExt {
    // No unit name, no value strings, no dependent parameters.
    static std::shared_ptr<AUParameter> parameterWithIdentifier(std::string identifier, std::string name,
                                                                AUParameterAddress address, AUValue min, AUValue max,
                                                                AudioUnitParameterUnit unit,
                                                                AudioUnitParameterOptions flags = 0);
};

struct AUParameterTreeExt {
    static std::shared_ptr<AUParameterTree> treeWithChildren(std::vector<std::shared_ptr<AUParameterNode>> children);
};

// The text of a parameter's value (the given one, else its current value) in a printf format.
std::string BRParameterValueText(const AUParameter* parameter, const AUValue* value, const char* format);
