/*
 * Keeps two flags per key, held and active, so that a note can outlive its key while the pedal is
 * down.
 */
#include "brindle/samplers/core/SustainPedalLogic.hpp"

namespace BrindleCore {

bool SustainPedalLogic::keyDownAction(unsigned n) {
    if (n > 127) return false;
    // A second strike of a held key counts as repeated only under the pedal.
    bool repeated = pedalHeld_ && keyHeld_[n];
    if (!repeated) keyHeld_[n] = true;
    noteActive_[n] = true;
    return repeated;
}

bool SustainPedalLogic::keyUpAction(unsigned n) {
    if (n > 127) return !pedalHeld_;
    keyHeld_[n] = false;
    // Under the pedal the note stays active with its key up, the state isNoteSustaining looks for.
    if (!pedalHeld_) noteActive_[n] = false;
    return !pedalHeld_;
}

bool SustainPedalLogic::isNoteSustaining(unsigned n) const { return n <= 127 && noteActive_[n] && !keyHeld_[n]; }

bool SustainPedalLogic::isAnyKeyDown() const { return firstKeyDown() >= 0; }

int SustainPedalLogic::firstKeyDown() const {
    for (int n = 0; n < 128; ++n)
        if (keyHeld_[n]) return n;
    return -1;
}

void SustainPedalLogic::reset() {
    for (int n = 0; n < 128; ++n) keyHeld_[n] = noteActive_[n] = false;
}

}  // namespace BrindleCore
