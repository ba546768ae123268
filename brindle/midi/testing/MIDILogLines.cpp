/*
 * Cuts captured log records down to their message text, so that tests can compare it.
 */
#include "brindle/midi/testing/MIDILogLines.hpp"

#include <algorithm>

std::vector<std::string> loggedLines(const OSLogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& message : capture.messages()) {
        // "<file>:<function>:<line>:<text> (<file>:<function>:<line>)"
        std::string text = message;
        // The last " (" is taken, so brackets inside the message survive.
        auto tail = text.rfind(" (");
        if (tail != std::string::npos) text.resize(tail);
        std::size_t start = 0;
        // Skips three colons only: "A.hpp:play:12:Playing note: 60" becomes "Playing note: 60".
        // With fewer than three, the text is kept from its start.
        for (int colon = 0; colon < 3 && start != std::string::npos; ++colon) {
            start = text.find(':', start);
            if (start != std::string::npos) ++start;
        }
        lines.push_back(start == std::string::npos ? text : text.substr(start));
    }
    return lines;
}

bool logged(const OSLogCapture& capture, const std::string& line) {
    auto lines = loggedLines(capture);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
