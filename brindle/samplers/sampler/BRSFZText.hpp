#pragma once
// The text primitives both SFZ readers (the sampler node's and the instrument's) split lines with.
// Kept in one place so the two readers agree on what a blank, a word and a value are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace BRSFZText {

// An instrument text is a few kilobytes; anything past this is refused before it is read.
inline constexpr std::int64_t maximumBytes = std::int64_t{8} << 20;

inline bool isNewline(char c) { return c >= 0x0A && c <= 0x0D; }
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
inline bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

inline std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (isBlank(s[b]) || isNewline(s[b]))) ++b;
    while (e > b && (isBlank(s[e - 1]) || isNewline(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Split at every blank, keeping the empty words two blanks in a row make.
inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (isBlank(c))
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The text between the first "=" and the next one, or nothing without an "=".
inline bool valueOf(const std::string& word, std::string& value) {
    const std::size_t first = word.find('=');
    if (first == std::string::npos) return false;
    const std::size_t second = word.find('=', first + 1);
    value = word.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return true;
}

// Where a value that may hold blanks (a sample path) ends: at the blanks before the next opcode
// ("name=") or header ("<name>") on the line, else at the line's end, trailing blanks dropped.
inline std::size_t endOfSpacedValue(const std::string& line, std::size_t from) {
    auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    std::size_t end = line.size();
    for (std::size_t i = from; i < line.size(); ++i) {
        if (!isBlank(line[i]) || (i > from && isBlank(line[i - 1]))) continue;
        std::size_t j = i;
        while (j < line.size() && isBlank(line[j])) ++j;
        if (j == line.size()) return i;
        const bool header = line[j] == '<';
        std::size_t k = header ? j + 1 : j;
        while (k < line.size() && isNameChar(line[k])) ++k;
        if (k > (header ? j + 1 : j) && k < line.size() && line[k] == (header ? '>' : '=')) return i;
    }
    return end;
}

// The text after the first "sample=" in a line, up to the next opcode or header.
inline bool samplePathIn(const std::string& line, std::string& path) {
    const std::size_t at = line.find("sample=");
    if (at == std::string::npos) return false;
    const std::size_t from = at + 7;
    path = line.substr(from, endOfSpacedValue(line, from) - from);
    return true;
}

}  // namespace BRSFZText
