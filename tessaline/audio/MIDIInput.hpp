#pragma once
// One MIDI source as the MIDI settings list shows it: the name the MIDI client lists it by.
#include <string>

struct MIDIInput {
    std::string name;
    bool isOpen = false;
};
