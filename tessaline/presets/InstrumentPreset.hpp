#pragma once
// A stored sound of the instrument: a name, a few descriptive fields and one value per instrument
// parameter, keyed by the parameter's full key. Plain records with their JSON form (keys in field
// order, floats as their shortest text so they read back bit-exact), a strict decoder for stored
// banks and two lenient dictionary readers that never fail: one for bank and imported files, one
// for the host's saved state.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/UUID.hpp"

class InstrumentParameter;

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

    nlohmann::ordered_json json() const;

private:
    std::string identifier_;
    float value_;
};

struct InstrumentPreset {
    std::string uid = UUID().uuidString();
    std::string name;
    std::int64_t position = 0;
    // Also what the sound is called when it is no stored preset.
    static constexpr const char* kDefaultInfoText = "Your Preset";
    std::string infoText = kDefaultInfoText;
    ModwheelDestination modWheelDestination = ModwheelDestination::vibrato;
    bool isUser = false;
    std::int64_t bankNumber = 0;
    std::int64_t programChangeNumber = 0;
    std::optional<std::string> pathOnDisk;
    std::string version = buildVersion();
    std::string originalUid = uid;
    std::vector<std::shared_ptr<const ParameterValuePair>> parameterValues;

    InstrumentPreset() = default;
    explicit InstrumentPreset(std::string presetName) : name(std::move(presetName)) {}

    // The instrument as it sounds now: one pair per parameter, in the given order, with the
    // parameter's current value; a fresh uid, position 0, not a user preset.
    static InstrumentPreset snapshot(std::string name, const std::vector<InstrumentParameter*>& parameters,
                                     std::string infoText, std::int64_t bankNumber,
                                     std::int64_t programChangeNumber, ModwheelDestination modWheelDestination);

    // The bank and import reader: keeps a stored uid unless `newUid`; `originalUid` always equals
    // the uid chosen; parameter entries are never dropped (a missing identifier reads as "", a
    // value that is no number as 0).
    static InstrumentPreset fromDictionary(const nlohmann::json& dictionary, bool newUid);
    // The host-state reader: keeps a stored `originalUid`, never reads "pathOnDisk", gives
    // "unknown version" when none is stored, reads text values in the C locale and drops entries
    // without a text identifier or a number or text value.
    static InstrumentPreset fromDictionary(const nlohmann::json& dictionary);

    // The JSON form; "pathOnDisk" only when present.
    nlohmann::ordered_json json() const;
    // The JSON form parsed back into a dictionary; nothing when that cannot be made.
    std::optional<nlohmann::json> dictionary() const;
    // Strict: every key but "pathOnDisk" required, of its kind, the mod wheel 0, 1 or 2.
    // Throws NSError (NSCocoaErrorDomain) naming the key that failed.
    static InstrumentPreset decode(const nlohmann::json& json);

    // The program's "CFBundleVersion", else "unknown version".
    static std::string buildVersion();
};

// Any mod-wheel number of a dictionary: 1 and 2 name their destinations, everything else vibrato.
ModwheelDestination modwheelDestinationFromDictionary(std::int64_t raw);
