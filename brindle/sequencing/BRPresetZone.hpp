#pragma once
// One zone of a system-sampler preset: one sample file over a key range.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class BRPresetZone {
public:
    // Root, lowest and highest key all `key`; enabled, not looping, no pitch tracking.
    BRPresetZone(std::string filePath, std::int32_t key);
    static std::shared_ptr<BRPresetZone> zoneWithFilePath(const std::string& filePath, std::int32_t key) {
        return std::make_shared<BRPresetZone>(filePath, key);
    }

    bool enabled = true;
    bool loopEnabled = false;
    std::int32_t maxKey = 0;
    std::int32_t minKey = 0;
    std::int32_t rootKey = 0;
    bool pitchTracking = false;
    std::optional<std::int64_t> waveform;  // set by the preset builder
    std::optional<std::int64_t> ID;        // set by the preset builder
    std::string filePath;

    // "enabled", "loop enabled", "max key", "min key", "root key", "pitch tracking", "waveform"
    // and "ID"; an unset waveform or ID is null, which no sampler takes.
    nlohmann::json asDictionary() const;
};
