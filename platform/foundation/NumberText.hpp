#pragma once
// Number text as the platform's language prints values: the shortest digits that read back to the
// same value, "1.0" for whole values, exponent form outside the plain range ("1e-05", "1e+16"),
// and "nan", "inf", "-0.0". Also the double-to-integer conversions that never hit undefined
// behaviour: NaN gives 0, values below or above the type's range give its minimum or maximum,
// everything else is truncated toward zero.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

std::string swiftDescription(double value);
std::string swiftDescription(float value);
inline std::string swiftDescription(bool value) { return value ? "true" : "false"; }
template <std::integral T>
std::string swiftDescription(T value) {
    return std::to_string(value);
}
// Array text: "[1.0, 1.5]", "[]".
template <class T>
    requires requires(const T& v) { swiftDescription(v); }
std::string swiftDescription(const std::vector<T>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += swiftDescription(values[i]);
    }
    return text + "]";
}

template <std::integral T>
T saturatingCast(double value) {
    if (std::isnan(value)) return 0;
    // Both limits as doubles are exact: the minimum is 0 or a power of two, and max + 1 is one.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double beyond = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (value <= lowest) return std::numeric_limits<T>::min();
    if (value >= beyond) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

inline std::uint8_t saturatingUInt8(double value) { return saturatingCast<std::uint8_t>(value); }
inline std::uint16_t saturatingUInt16(double value) { return saturatingCast<std::uint16_t>(value); }
inline std::uint32_t saturatingUInt32(double value) { return saturatingCast<std::uint32_t>(value); }
inline std::uint64_t saturatingUInt64(double value) { return saturatingCast<std::uint64_t>(value); }
inline std::int32_t saturatingInt32(double value) { return saturatingCast<std::int32_t>(value); }
inline std::int64_t saturatingInt64(double value) { return saturatingCast<std::int64_t>(value); }
