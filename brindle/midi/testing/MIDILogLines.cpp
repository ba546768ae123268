#include "brindle/midi/testing/MIDILogLines.hpp"

#include <algorithm>

std::vector<std::string> loggedLines(const OSLogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& message : capture.messages()) {
        auto tail = message.rfind(" (");
        lines.push_back(tail == std::string::npos ? message : message.substr(0, tail));
    }
    return lines;
}

bool logged(const OSLogCapture& capture, const std::string& line) {
    auto lines = loggedLines(capture);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
