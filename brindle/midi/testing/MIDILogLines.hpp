#pragma once
// The messages of captured log records without the " (file:function:line)" tail.
#include <string>
#include <vector>

#include "platform/foundation/OSLog.hpp"

std::vector<std::string> loggedLines(const OSLogCapture& capture);
bool logged(const OSLogCapture& capture, const std::string& line);
