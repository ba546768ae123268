/*
 * Writes log records with the call's source position appended, to one of two handles.
 */
#include "brindle/midi/BRMIDILog.hpp"

#include <cstring>

namespace brmidi {
const os_log_t& midiLog() {
    // Created on the first call and then reused; initialising a function-local static is
    // thread-safe.
    static const os_log_t handle = os_log_create("io.brindle", "midi");
    return handle;
}

const os_log_t& generalLog() {
    static const os_log_t handle = os_log_create("io.brindle", "general");
    return handle;
}

void log(const std::string& message, const os_log_t& handle, OSLogType type, std::source_location where) {
    const char* file = where.file_name();
    // Keeps what follows the last slash, so a/b.cpp is logged as b.cpp.
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    os_log_with_type(handle, type,
                     message + " (" + file + ":" + where.function_name() + ":" + std::to_string(where.line()) + ")");
}
}  // namespace brmidi

void checkMIDIStatus(OSStatus status, std::source_location where) {
    if (status != noErr) brmidi::log("Error: " + std::to_string(status), brmidi::midiLog(), OSLogType::error, where);
}
