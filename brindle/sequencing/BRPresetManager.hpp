#pragma once
// Presets of the platform's system sampler built in memory: a fixed skeleton (one layer, nine
// connections, one amplitude envelope) with one zone per sample file, set on a sampler unit and
// read back through its class-info property. Waveform numbers count up from 268435457 over the
// distinct file paths in sorted order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "brindle/sequencing/BRPresetZone.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/foundation/NSError.hpp"

// Named access into a preset dictionary; null (false) where the preset lacks the entry.
namespace aupreset {
nlohmann::json* fileReferences(nlohmann::json& preset);
nlohmann::json* layers(nlohmann::json& preset);
// "Zones" of the first layer.
nlohmann::json* zones(nlohmann::json& preset);
// The first layer's "trigger mode" is 11: notes play to their end.
bool oneShot(const nlohmann::json& preset);
// Sets or removes the first layer's "trigger mode".
void setOneShot(nlohmann::json& preset, bool oneShot);
}  // namespace aupreset

class BRPresetManager {
public:
    BRPresetManager() = delete;

    // Zone i plays path i on key i.
    static nlohmann::json presetWithFilePaths(const std::vector<std::string>& paths, bool oneShot);
    // Gives every zone "ID" 1 and its file's waveform number.
    static nlohmann::json presetWithZones(const std::vector<std::shared_ptr<BRPresetZone>>& zones, bool oneShot);
    // False when the sampler refuses the preset: `error` gets the status (NSOSStatusErrorDomain),
    // or without one the status is logged.
    static bool setPreset(const nlohmann::json& preset, AudioUnit sampler, std::optional<NSError>* error = nullptr);
    static std::optional<nlohmann::json> samplerPreset(AudioUnit sampler);

    // A fresh copy of the skeleton, with no zones and no file references.
    static nlohmann::json mutableSkeleton();
};

// The sampler's preset, set and read on its unit.
namespace PresetLoading {
// A refused preset is logged.
void setPreset(AVAudioUnitSampler& sampler, const nlohmann::json& preset);
std::optional<nlohmann::json> preset(const AVAudioUnitSampler& sampler);
}  // namespace PresetLoading
