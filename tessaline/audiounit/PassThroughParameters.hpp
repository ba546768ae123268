#pragma once
// The template effect's parameter holder: the layout an owning unit fills in.
#include <memory>

#include "platform/audiotoolbox/AUParameter.hpp"
#include "platform/audiotoolbox/AUParameterTree.hpp"

class PassThroughParameters {
public:
    std::shared_ptr<AUParameter> paramOne;
    std::shared_ptr<AUParameterTree> parameterTree;
};
