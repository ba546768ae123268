#pragma once
// A time signature: beats per bar over a note value, the note value kept as the power of two that
// the file format's Time Signature meta event uses.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

struct BRTimeSignature {
    enum class TimeSignatureBottomValue : std::uint8_t { two = 1, four = 2, eight = 3, sixteen = 4 };
    static std::optional<TimeSignatureBottomValue> TimeSignatureBottomValueFromRaw(int raw);

    std::uint8_t topValue = 4;
    TimeSignatureBottomValue bottomValue = TimeSignatureBottomValue::four;

    // (6, 8) for 6/8.
    std::pair<int, int> readableTimeSignature() const;
    // "6/8"
    std::string description() const;

    bool operator==(const BRTimeSignature&) const = default;
};
