/*
 * Converts a learned assignment to JSON and back, refusing the whole record when one controller is
 * bad.
 */
#include "tessaline/audio/MIDICCDefinition.hpp"

nlohmann::ordered_json MIDICCDefinition::json() const {
    nlohmann::ordered_json j;
    j["identifier"] = identifier;
    j["ccs"] = ccs;
    return j;
}

std::optional<MIDICCDefinition> MIDICCDefinition::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("identifier");
    const auto ccs = json.find("ccs");
    if (id == json.end() || ccs == json.end() || !id->is_string() || !ccs->is_array()) return std::nullopt;
    MIDICCDefinition d{id->get<std::string>(), {}};
    for (const auto& cc : *ccs) {
        // The range is tested on 64 bits before narrowing, so 256 is refused instead of wrapping
        // to 0; -1 and 7.0 fail the type test.
        if (!cc.is_number_unsigned() || cc.get<std::uint64_t>() > 255) return std::nullopt;
        d.ccs.push_back(static_cast<std::uint8_t>(cc.get<std::uint64_t>()));
    }
    return d;
}
