// The tuning table's Scala scale-file reader. It is lenient: unreadable pitch lines are logged and
// skipped; only a bad note count or an invalid ratio abandons the file. Degrees are kept in file
// order after 1.0; folding into the octave and sorting are left to `tuningTable`.
#include <charconv>
#include <cstdlib>
#include <span>
#include <string_view>

#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/MIDIHelper.hpp"
#include "brindle/tables/BRTuningTable.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"

namespace {

using Bytes = std::string_view;

bool startsWith(Bytes text, std::size_t at, Bytes prefix) { return text.substr(at, prefix.size()) == prefix; }

// Length of the line break starting at `at` (LF, VT, FF, CR, NEL, LS, PS), 0 when none. Each CR
// and each LF breaks on its own, so CR LF leaves an empty line between them.
std::size_t lineBreakAt(Bytes text, std::size_t at) {
    const char c = text[at];
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return 1;
    if (startsWith(text, at, "\xC2\x85")) return 2;
    if (startsWith(text, at, "\xE2\x80\xA8") || startsWith(text, at, "\xE2\x80\xA9")) return 3;
    return 0;
}

std::vector<Bytes> splitLines(Bytes text) {
    std::vector<Bytes> lines;
    std::size_t start = 0, at = 0;
    while (at < text.size()) {
        if (const std::size_t length = lineBreakAt(text, at)) {
            lines.push_back(text.substr(start, at - start));
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// White space as a regular expression's \s has it: tab, the line breaks, and every Unicode space
// separator, line separator and paragraph separator.
constexpr Bytes kSpaces[] = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

Bytes trim(Bytes line) {
    bool trimmed = true;
    while (trimmed && !line.empty()) {
        trimmed = false;
        for (Bytes space : kSpaces) {
            if (line.starts_with(space)) {
                line.remove_prefix(space.size());
                trimmed = true;
            }
            if (line.ends_with(space)) {
                line.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsAt(Bytes text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

// The pitch pattern, anchored at the line start, with its alternatives in this order:
//   digits "/" digits | -digits.digits | -.digits | -digits. | -digits
// (each "-" optional). Returns the matched text, or none.
std::optional<Bytes> matchPitch(Bytes line) {
    if (const std::size_t whole = digitsAt(line, 0)) {
        if (whole < line.size() && line[whole] == '/') {
            if (const std::size_t below = digitsAt(line, whole + 1)) return line.substr(0, whole + 1 + below);
        }
    }
    const std::size_t sign = !line.empty() && line[0] == '-' ? 1 : 0;
    const std::size_t whole = digitsAt(line, sign);
    const bool point = sign + whole < line.size() && line[sign + whole] == '.';
    const std::size_t fraction = point ? digitsAt(line, sign + whole + 1) : 0;
    if (whole > 0 && point && fraction > 0) return line.substr(0, sign + whole + 1 + fraction);
    if (whole == 0 && point && fraction > 0) return line.substr(0, sign + 1 + fraction);
    if (whole > 0 && point) return line.substr(0, sign + whole + 1);
    if (whole > 0) return line.substr(0, sign + whole);
    return std::nullopt;
}

// A signed decimal integer over the whole text ("+" or "-", then digits only); none when it is
// not one or does not fit 64 bits.
std::optional<std::int64_t> parseInt64(Bytes text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    for (std::size_t i = text.starts_with('-') ? 1 : 0; i < text.size(); ++i)
        if (!isDigit(text[i])) return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Cents text as matched: "701.955", "100.", ".5", "-.5". Too many digits give an infinity.
double parseCents(Bytes text) {
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::optional<std::vector<double>> abandon() {
    BRLog("FATAL ERROR: cannot parse Scala file");
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<double>> BRTuningTable::frequencies(const std::optional<std::string>& fromScalaString) const {
    if (!fromScalaString) return std::nullopt;
    std::vector<double> list{1.0};
    std::int64_t expected = 1;
    bool descriptionSeen = false, countSeen = false;

    for (Bytes raw : splitLines(*fromScalaString)) {
        const Bytes line = trim(raw);
        if (line.empty() || line.starts_with('!')) continue;
        if (!descriptionSeen) {
            descriptionSeen = true;
            continue;
        }
        if (!countSeen) {
            if (auto count = parseInt64(line)) {
                if (*count == 0 || *count >= 128) {
                    BRLog("ERROR: number of notes in scala file: " + swiftDescription(*count));
                    return abandon();
                }
                expected = *count;
                countSeen = true;
                continue;
            }
        }
        const auto entries = static_cast<std::int64_t>(list.size());
        if (expected < entries) {
            BRLog("actual frequency cont: " + swiftDescription(entries) +
                  " > frequency count: " + swiftDescription(expected));
        }
        const auto pitch = matchPitch(line);
        if (!pitch) {
            BRLog("ERROR: error parsing: " + std::string(line));
            continue;
        }
        const Bytes text = *pitch;
        if (text.find('.') != Bytes::npos) {
            const double cents = parseCents(text);
            if (cents == 0 || cents == 1200 || cents == -1200) continue;
            list.push_back(std::exp2(std::fabs(cents) / 1200.0));
        } else if (const auto slash = text.find('/'); slash != Bytes::npos) {
            const std::int64_t numerator = parseInt64(text.substr(0, slash)).value_or(0);
            const auto denominator = parseInt64(text.substr(slash + 1));
            if (!denominator || *denominator == 0) {
                BRLog("ERROR: invalid ratio: " + std::string(text));
                return abandon();
            }
            const double ratio = static_cast<double>(numerator) / static_cast<double>(*denominator);
            if (ratio == 1 || ratio == 2) continue;
            list.push_back(ratio);
        } else {
            const auto whole = parseInt64(text);
            if (!whole) continue;
            if (*whole < 1) {
                BRLog("ERROR: invalid ratio: " + std::string(text));
                return abandon();
            }
            if (*whole == 1 || *whole == 2) continue;
            list.push_back(static_cast<double>(*whole));
        }
    }
    BRLog("frequencies: " + swiftDescription(list));
    return list;
}

std::optional<int> BRTuningTable::scalaFile(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = FileManager::defaultManager().contentsOfFile(path);
    } catch (const NSError&) {
    }
    if (!text || !isValidUTF8(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()))) {
        BRLog("can't read filePath: " + path);
        return std::nullopt;
    }
    const auto list = frequencies(text);
    if (!list) return std::nullopt;
    return tuningTable(*list);
}
