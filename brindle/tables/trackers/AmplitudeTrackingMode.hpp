#pragma once
// How the amplitude tracker measures a render segment.
#include <cstdint>
#include <optional>

enum class AmplitudeTrackingMode : std::int32_t { rms = 0, maxRMS = 1, peak = 2 };

inline std::optional<AmplitudeTrackingMode> AmplitudeTrackingModeFromRaw(std::int32_t raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<AmplitudeTrackingMode>(raw);
}
