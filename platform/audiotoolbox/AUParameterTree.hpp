#pragma once
// The root of a unit's parameters, with the platform's factories and lookup by address.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AUParameter.hpp"
#include "platform/audiotoolbox/AUParameterGroup.hpp"

class AUParameterTree : public AUParameterGroup {
public:
    static std::shared_ptr<AUParameter> createParameter(
        std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
        AudioUnitParameterUnit unit, std::optional<std::string> unitName, AudioUnitParameterOptions flags,
        std::optional<std::vector<std::string>> valueStrings = std::nullopt,
        std::optional<std::vector<AUParameterAddress>> dependentParameters = std::nullopt);
    static std::shared_ptr<AUParameterGroup> createGroup(std::string identifier, std::string name,
                                                         std::vector<std::shared_ptr<AUParameterNode>> children);
    static std::shared_ptr<AUParameterTree> createTree(std::vector<std::shared_ptr<AUParameterNode>> children);

    // Null when no parameter below has that address (the first in tree order wins a tie).
    std::shared_ptr<AUParameter> parameterWithAddress(AUParameterAddress address) const;
    std::shared_ptr<AUParameter> parameterWithID(AudioUnitParameterID paramID, AudioUnitScope scope,
                                                 AudioUnitElement element) const;

    explicit AUParameterTree(std::vector<std::shared_ptr<AUParameterNode>> children);

private:
    std::map<AUParameterAddress, std::shared_ptr<AUParameter>> byAddress_;
};
