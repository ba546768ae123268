#pragma once
// The program's private notification centre: every notice of the instrument engine is posted on
// `LocalNotificationCenter::shared().center`, never on the system's default centre, and the
// screens observe it there. Also the names of those notices.
#include <string>

#include "platform/foundation/NSNotificationCenter.hpp"

class LocalNotificationCenter {
public:
    static LocalNotificationCenter& shared();
    NSNotificationCenter center;

private:
    LocalNotificationCenter() = default;
};

// Echoes of MIDI input and the preset notice the screens handle.
inline const std::string KeyPressedViaMIDI = "KeyPressedViaMIDI";
inline const std::string KeyReleasedViaMIDI = "KeyReleasedViaMIDI";
inline const std::string ModWheelViaMIDI = "ModWheelViaMIDI";
inline const std::string PitchBendViaMIDI = "PitchBendViaMIDI";
inline const std::string PresetLoaded = "PresetLoaded";
inline const std::string MIDIController = "MIDIController";
// The audio session's events as the engine handled them.
inline const std::string AudioRouteChange = "AudioRouteChange";
inline const std::string AudioInterruptionBegan = "AudioInterruptionBegan";
inline const std::string AudioInterruptionEnded = "AudioInterruptionEnded";
