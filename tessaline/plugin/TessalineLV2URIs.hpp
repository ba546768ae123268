#pragma once
// The names the LV2 bundle and the module share: the plug-in's URI, its port indices, their ranges
// and its state property. The descriptions are generated from these (tools/tessaline-lv2-ttl).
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

// A parameter port's declared range: the parameter table's (the sounds' numbers, or the
// parameter's normalized value).
struct PortRange {
    float minimum, maximum;
    bool isSound;
};
inline PortRange portRange(BaseParameter p) { return {p.minimumValue(), p.maximumValue(), p.isSoundNumber()}; }
// A host's value for a parameter port as the instrument takes it, as the parameter table clamps
// every value; NaN stays NaN, for a port the host has not set.
inline float clampedToPort(std::uint32_t port, float value) {
    if (port >= kParameterPorts || value != value) return value;
    return BaseParameter(static_cast<BaseParameter::Value>(port)).clamped(value);
}
}  // namespace TessalineLV2
