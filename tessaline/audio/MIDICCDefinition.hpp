#pragma once
// One parameter's MIDI-learn assignment as the settings file stores it: the parameter's full key
// and the controllers learned for it, in learning order. Written as an object with exactly
// "identifier" then "ccs"; read back from those two keys, both required, any others ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct MIDICCDefinition {
    std::string identifier;
    std::vector<std::uint8_t> ccs;

    nlohmann::ordered_json json() const;
    // Nothing when a key is missing or holds anything but a text / a list of bytes.
    static std::optional<MIDICCDefinition> fromJSON(const nlohmann::json& json);
    friend bool operator==(const MIDICCDefinition&, const MIDICCDefinition&) = default;
};
