#pragma once
// A named list of presets the browser shows as one row: a bank, or a list the presets manager
// builds on request ("All", "Alphabetical"). Held through this base where both kinds share a list.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaline/presets/InstrumentPreset.hpp"

class PresetCollection {
public:
    virtual ~PresetCollection() = default;

    std::string name;
    std::vector<InstrumentPreset> presets;

    // The uid of each preset, in order.
    std::vector<std::string> presetUIDs() const;
    virtual nlohmann::ordered_json json() const = 0;

protected:
    PresetCollection() = default;
    PresetCollection(std::string collectionName, std::vector<InstrumentPreset> collectionPresets)
        : name(std::move(collectionName)), presets(std::move(collectionPresets)) {}
    // Copied only as the whole record, never sliced to the base.
    PresetCollection(const PresetCollection&) = default;
    PresetCollection& operator=(const PresetCollection&) = default;
    PresetCollection(PresetCollection&&) = default;
    PresetCollection& operator=(PresetCollection&&) = default;
};
