#pragma once
// The MIDI subsystem's log calls, in the categories "midi" and "general".
// Stand-in until the framework logger is in: same record format, no settings switch.
#include <source_location>
#include <string>

#include "platform/coremidi/CoreMIDI.hpp"
#include "platform/foundation/OSLog.hpp"

namespace brmidi {
const os_log_t& midiLog();
const os_log_t& generalLog();
void log(const std::string& message, const os_log_t& handle, OSLogType type,
         std::source_location where);
}  // namespace brmidi

inline void logMIDI(const std::string& message, OSLogType type = OSLogType::info,
                    std::source_location where = std::source_location::current()) {
    brmidi::log(message, brmidi::midiLog(), type, where);
}

inline void logGeneral(const std::string& message, OSLogType type = OSLogType::info,
                       std::source_location where = std::source_location::current()) {
    brmidi::log(message, brmidi::generalLog(), type, where);
}

// Logs a failing CoreMIDI status by its number.
void checkMIDIStatus(OSStatus status, std::source_location where = std::source_location::current());
