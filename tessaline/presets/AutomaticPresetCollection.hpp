#pragma once
// A list of presets the presets manager builds anew on each request and never stores: "All" at
// position 0, "Alphabetical" at position 1.
#include <cstdint>
#include <memory>

#include "tessaline/presets/PresetCollection.hpp"

class AutomaticPresetCollection : public PresetCollection {
public:
    AutomaticPresetCollection(std::string name, std::vector<InstrumentPreset> presets, std::int64_t position)
        : PresetCollection(std::move(name), std::move(presets)), position(position) {}

    std::int64_t position;

    // {"name", "presets", "position"}; decoding requires all three and throws NSError otherwise.
    nlohmann::ordered_json json() const override;
    static std::shared_ptr<AutomaticPresetCollection> decode(const nlohmann::json& json);
};
