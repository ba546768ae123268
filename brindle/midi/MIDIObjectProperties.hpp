#pragma once
// Endpoint properties as the hub reads them: a property that is missing or cannot be read gives
// the empty text or 0.
#include <string>

#include "brindle/internals/BRLog.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

inline std::string midiStringProperty(MIDIObjectRef object, const char* key) {
    std::string value;
    return MIDIObjectGetStringProperty(object, key, &value) == noErr ? value : std::string();
}

inline MIDIUniqueID midiUniqueID(MIDIObjectRef object) {
    std::int32_t value = 0;
    return MIDIObjectGetIntegerProperty(object, kMIDIPropertyUniqueID, &value) == noErr ? value : 0;
}
