/*
 * Writes a named, positioned list of presets as JSON and reads it back, leaving each element to
 * InstrumentPreset's own json and decode.
 */
#include "tessaline/presets/AutomaticPresetCollection.hpp"

#include "tessaline/presets/PresetCoding.hpp"

using namespace presetcoding;

nlohmann::ordered_json AutomaticPresetCollection::json() const {
    nlohmann::ordered_json j;
    j["name"] = name;
    j["presets"] = nlohmann::ordered_json::array();
    for (const auto& preset : presets) j["presets"].push_back(preset.json());
    j["position"] = position;
    return j;
}

std::shared_ptr<AutomaticPresetCollection> AutomaticPresetCollection::decode(const nlohmann::json& j) {
    requireObject(j, "a preset collection");
    std::string name = requireString(j, "name");
    const auto& list = require(j, "presets");
    if (!list.is_array()) fail(NSCoderReadCorruptError, "Expected an array for key \"presets\"");
    // Presets are decoded in array order. An exception from one element leaves the function before
    // a collection exists, so there is no partly filled result; an empty array gives an empty
    // list.
    std::vector<InstrumentPreset> presets;
    for (const auto& preset : list) presets.push_back(InstrumentPreset::decode(preset));
    return std::make_shared<AutomaticPresetCollection>(std::move(name), std::move(presets),
                                                       requireInteger(j, "position"));
}
