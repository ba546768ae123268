#pragma once
// A stored sound of the instrument: a name, a few descriptive fields and one value per instrument
// parameter, keyed by the parameter's full key. Plain records; their JSON and dictionary forms
// live with the preset files.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/UUID.hpp"

class ModwheelDestination {
public:
    enum Value : int { vibrato = 0, tremolo = 1, layer2Volume = 2 };
    constexpr ModwheelDestination(Value value) : value_(value) {}
    static std::optional<ModwheelDestination> fromRaw(int raw) {
        if (raw < vibrato || raw > layer2Volume) return std::nullopt;
        return ModwheelDestination(static_cast<Value>(raw));
    }
    static constexpr std::array<ModwheelDestination, 3> allCases() { return {vibrato, tremolo, layer2Volume}; }
    constexpr int rawValue() const { return value_; }
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(ModwheelDestination, ModwheelDestination) = default;

private:
    Value value_;
};

// Made whole and never changed, so copies of a preset share their pairs.
class ParameterValuePair {
public:
    ParameterValuePair(std::string identifier, float value) : identifier_(std::move(identifier)), value_(value) {}
    const std::string& identifier() const { return identifier_; }
    float value() const { return value_; }

private:
    std::string identifier_;
    float value_;
};

struct InstrumentPreset {
    std::string uid = UUID().uuidString();
    std::string name;
    std::int64_t position = 0;
    std::string infoText = "Your Preset";
    ModwheelDestination modWheelDestination = ModwheelDestination::vibrato;
    bool isUser = false;
    std::int64_t bankNumber = 0;
    std::int64_t programChangeNumber = 0;
    std::optional<std::string> pathOnDisk;
    std::string version = buildVersion();
    std::string originalUid = uid;
    std::vector<std::shared_ptr<const ParameterValuePair>> parameterValues;

    // The program's "CFBundleVersion", else "unknown version".
    static std::string buildVersion();
};
