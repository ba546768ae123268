#pragma once
// The kinds of wave table, by their raw values.
#include <array>
#include <optional>

enum class BRTableType : int {
    sine = 0,
    triangle = 1,
    square = 2,
    sawtooth = 3,
    reverseSawtooth = 4,
    positiveSine = 5,
    positiveTriangle = 6,
    positiveSquare = 7,
    positiveSawtooth = 8,
    positiveReverseSawtooth = 9,
    zero = 10,
    custom = 11,
    random = 12,
};

inline std::optional<BRTableType> BRTableTypeFromRaw(int raw) {
    if (raw < 0 || raw > 12) return std::nullopt;
    return static_cast<BRTableType>(raw);
}

inline constexpr std::array<BRTableType, 13> BRTableTypeAllCases = {
    BRTableType::sine,           BRTableType::triangle,         BRTableType::square,
    BRTableType::sawtooth,       BRTableType::reverseSawtooth,  BRTableType::positiveSine,
    BRTableType::positiveTriangle, BRTableType::positiveSquare, BRTableType::positiveSawtooth,
    BRTableType::positiveReverseSawtooth, BRTableType::zero,    BRTableType::custom,
    BRTableType::random,
};
