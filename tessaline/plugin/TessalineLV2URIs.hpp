#pragma once
// The names the LV2 bundle and the module share: the plug-in's URI, its port indices and its state
// property. The descriptions are generated from these (tools/tessaline-lv2-ttl).
#include <cstdint>

#include "tessaline/audio/BaseParameter.hpp"

namespace TessalineLV2 {
inline constexpr const char* kPluginURI = "urn:brindle:tessaline";
// The view, an X11 UI in the plug-in's own module.
inline constexpr const char* kUIURI = "urn:brindle:tessaline#ui";
// One property: the unit's full state as JSON text.
inline constexpr const char* kStateURI = "urn:brindle:tessaline#fullState";
inline constexpr const char* kPresetPrefix = "urn:brindle:tessaline:preset:";
inline constexpr const char* kBankPrefix = "urn:brindle:tessaline:bank:";

// Ports 0 … 39 are the parameters, by unit address; then these.
inline constexpr std::uint32_t kParameterPorts = BaseParameter::count;
inline constexpr std::uint32_t kFreewheelPort = kParameterPorts;
inline constexpr std::uint32_t kMIDIPort = kParameterPorts + 1;
inline constexpr std::uint32_t kLeftPort = kParameterPorts + 2;
inline constexpr std::uint32_t kRightPort = kParameterPorts + 3;
inline constexpr std::uint32_t kPortCount = kParameterPorts + 4;

inline constexpr int kMaximumSoundNumber = 10000;
}  // namespace TessalineLV2
