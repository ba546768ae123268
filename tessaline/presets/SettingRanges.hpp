#pragma once
// What each field of the settings record may hold: the pop-ups and the keyboard take their limits
// from here, and the settings reader keeps a hand-edited file inside the same limits. A choice
// outside its list becomes the field's default; a quantity outside its range its nearest end.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace SettingRanges {
template <class T>
struct Range {
    T lower;
    T upper;
    constexpr bool contains(T v) const { return v >= lower && v <= upper; }
    constexpr T clamp(T v) const { return std::clamp(v, lower, upper); }
    constexpr T orDefault(T v, T fallback) const { return contains(v) ? v : fallback; }
    constexpr int count() const { return static_cast<int>(upper - lower) + 1; }
};

// Choices.
inline constexpr Range<std::int64_t> midiChannel{0, 15};           // 0-based; the stepper adds Omni below
inline constexpr Range<std::int64_t> bufferLengthRawValue{5, 12};  // 32 … 4096 samples
inline constexpr Range<std::int64_t> velocitySetting{0, 2};        // fixed, normal, inverted
inline constexpr Range<std::int64_t> labelMode{0, 2};              // none, C keys, all white keys
// Quantities.
inline constexpr Range<std::int64_t> octaveRange{1, 8};
inline constexpr Range<std::int64_t> velocity{1, 127};
inline constexpr Range<float> pitchBendSemitones{0, 12};  // both directions, as positive semitones
inline constexpr Range<double> velocityTaper{0.4, 4};     // the soft and the hard taper
inline constexpr Range<std::int64_t> midiCC{0, 127};
inline constexpr Range<std::int64_t> count{0, std::numeric_limits<std::int64_t>::max()};  // launches, positions
}  // namespace SettingRanges
