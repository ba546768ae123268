#pragma once
// Limits on converting audio from one sample rate to another, checked before any work. Rates
// below 1 kHz are refused either way: no real recording has one, and converting 1 Hz to 44.1 kHz
// multiplies a file 44100 times while converting down to 1 Hz takes seconds per second of input.
// The converted length must stay under 2^30 frames (a 16-bit stereo WAVE file's 4 GiB), so a
// small file cannot ask for gigabytes.
#include <cstdint>
#include <optional>
#include <string>

namespace BRRateConversion {
inline constexpr double minimumRate = 1000;
inline constexpr std::int64_t maximumFrames = std::int64_t{1} << 30;

// `frames` frames at `fromRate` Hz as frames at `toRate` Hz, rounded up.
double convertedLength(std::int64_t frames, double fromRate, double toRate);
// Why `frames` frames at `fromRate` Hz may not be converted to `toRate` Hz; nothing when they may.
// Equal rates need no conversion and are never refused.
std::optional<std::string> refusal(double fromRate, std::int64_t frames, double toRate);
}  // namespace BRRateConversion
