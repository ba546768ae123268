#pragma once
// The presets code's messages: one line each on the program's console output, prefixed "deboog: ".
#include <string>
#include <string_view>

#include "platform/foundation/OSLogSink.hpp"

inline void deboog(std::string_view line) { os_log_console("deboog: " + std::string(line)); }
