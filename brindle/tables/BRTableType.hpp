/*
 * Wraps an integer code in a small value type that can be compared, hashed and listed, and turns a
 * raw number back into a kind only when it lies in the known range.
 */
#pragma once
// The kinds of wave table, by their raw values.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

class BRTableType {
public:
    enum Value : int {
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
    constexpr BRTableType(Value value) : value_(value) {}
    static std::optional<BRTableType> fromRaw(int raw) {
        // The check relies on the values running without gaps from `sine` to `random`. 12 passes,
        // while 13 and -1 give none; a kind added after `random` would be refused until this bound
        // and `allCases` are extended.
        if (raw < sine || raw > random) return std::nullopt;
        return BRTableType(static_cast<Value>(raw));
    }
    // The thirteen kinds in raw-value order.
    static constexpr std::array<BRTableType, 13> allCases() {
        return {sine,           triangle,         square,           sawtooth, reverseSawtooth,
                positiveSine,   positiveTriangle, positiveSquare,   positiveSawtooth,
                positiveReverseSawtooth,          zero,             custom,   random};
    }
    constexpr int rawValue() const { return value_; }
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(BRTableType, BRTableType) = default;

private:
    Value value_;
};

template <>
struct std::hash<BRTableType> {
    std::size_t operator()(BRTableType type) const noexcept { return std::hash<int>()(type.rawValue()); }
};
