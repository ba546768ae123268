#pragma once

namespace BrindleCore {

// Which keys are physically held and which notes still sound because the pedal holds them.
// Note numbers outside 0...127 are ignored.
class SustainPedalLogic {
public:
    // True when the key was already down under the pedal (a repeated strike).
    bool keyDownAction(unsigned noteNumber);
    // True when the note should stop now (the pedal is up).
    bool keyUpAction(unsigned noteNumber);
    void pedalDown() { pedalHeld_ = true; }
    void pedalUp() { pedalHeld_ = false; }
    // Forgets every held key and sustained note; the pedal's own position is kept.
    void reset();
    bool isNoteSustaining(unsigned noteNumber) const;
    bool isAnyKeyDown() const;
    // The lowest held key, or -1.
    int firstKeyDown() const;

private:
    bool keyHeld_[128] = {};
    bool noteActive_[128] = {};
    bool pedalHeld_ = false;
};

}  // namespace BrindleCore
