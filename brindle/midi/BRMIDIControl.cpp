/*
 * Turns plain integers into the header's enums, giving nullopt where no enumerator exists.
 */
#include "brindle/midi/BRMIDIControl.hpp"

std::optional<BRMIDIControl> BRMIDIControlFromRaw(int number) {
    if (number < 0 || number > 127) return std::nullopt;
    // Numbers without a name: 36, 41, 46-63, 68, 69, 84-90, 102-119.
    if (number == 36 || number == 41 || (number >= 46 && number <= 63) || number == 68 || number == 69 ||
        (number >= 84 && number <= 90) || (number >= 102 && number <= 119)) {
        return std::nullopt;
    }
    // Every number left here has an enumerator, so the cast can't produce an unnamed value: 35
    // becomes footControlLsb, while 36 was turned away above.
    return static_cast<BRMIDIControl>(number);
}

std::optional<MIDITimeFormat> MIDITimeFormatFromRaw(int raw) {
    if (raw == 0 || raw == 1) return static_cast<MIDITimeFormat>(raw);
    return std::nullopt;
}
