#pragma once
// The texts of captured log records, without the location the framework logger adds.
#include <string>
#include <vector>

#include "platform/foundation/OSLog.hpp"

std::vector<std::string> loggedLines(const OSLogCapture& capture);
bool logged(const OSLogCapture& capture, const std::string& line);
