#pragma once
// Console lines and the process's log sink. A process whose standard streams belong to another
// program (a plug-in inside its host) sets a sink that takes every record of the unified log and
// every console line instead of stderr and stdout.
#include <string_view>

#include "platform/foundation/OSLog.hpp"

// A line the program prints for whoever runs it: standard output, or the sink when one is set.
// Lines without a final newline get one.
void os_log_console(std::string_view text);

// Takes the lines records and console output would write (each with its newline); from any thread.
using OSLogSink = void (*)(OSLogType type, std::string_view line);
// For the whole process; null goes back to the standard streams. Records a test captures
// (`OSLogCapture`) are captured still.
void os_log_set_sink(OSLogSink sink);
