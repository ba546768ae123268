/*
 * Gathers preset uids in list order; a uid listed twice appears twice.
 */
#include "tessaline/presets/PresetCollection.hpp"

std::vector<std::string> PresetCollection::presetUIDs() const {
    std::vector<std::string> uids;
    uids.reserve(presets.size());
    for (const auto& preset : presets) uids.push_back(preset.uid);
    return uids;
}
