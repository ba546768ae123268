#pragma once
// What the sequencing tests share: log lines by their text, and a fixed framework sample rate.
#include <algorithm>
#include <string>
#include <vector>

#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/OSLog.hpp"

namespace sequencingtesting {

// The texts of the framework's log lines (what BRLog wrote between the location and its echo).
inline std::vector<std::string> loggedTexts(const OSLogCapture& capture) {
    std::vector<std::string> texts;
    for (const auto& message : capture.messages()) {
        std::size_t at = 0;
        for (int colons = 0; colons < 3 && at != std::string::npos; ++colons) {
            at = message.find(':', at);
            if (at != std::string::npos) ++at;
        }
        const std::size_t echo = message.rfind(" (");
        if (at == std::string::npos || echo == std::string::npos || echo < at) continue;
        texts.push_back(message.substr(at, echo - at));
    }
    return texts;
}

inline int countLogged(const OSLogCapture& capture, const std::string& text) {
    const auto texts = loggedTexts(capture);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

class ScopedSampleRate {
public:
    explicit ScopedSampleRate(double rate) : saved_(BRSettings::sampleRate()) { BRSettings::setSampleRate(rate); }
    ~ScopedSampleRate() { BRSettings::setSampleRate(saved_); }

private:
    double saved_;
};

}  // namespace sequencingtesting
