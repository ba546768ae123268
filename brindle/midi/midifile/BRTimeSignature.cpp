/*
 * Range-checks raw note-value codes into the enum and turns stored exponents back into readable
 * note values.
 */
#include "brindle/midi/midifile/BRTimeSignature.hpp"

std::optional<BRTimeSignature::TimeSignatureBottomValue> BRTimeSignature::TimeSignatureBottomValueFromRaw(int raw) {
    // Checked before the cast, since 0 or 5 would become a value with no name.
    if (raw < 1 || raw > 4) return std::nullopt;
    return static_cast<TimeSignatureBottomValue>(raw);
}

std::pair<int, int> BRTimeSignature::readableTimeSignature() const {
    // `eight` is stored as 3, and 1 << 3 gives 8.
    return {topValue, 1 << static_cast<int>(bottomValue)};
}

std::string BRTimeSignature::description() const {
    auto [top, bottom] = readableTimeSignature();
    return std::to_string(top) + "/" + std::to_string(bottom);
}
