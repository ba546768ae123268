/*
 * Loads small text files for parsers and turns decimal text into numbers, reporting failure by an
 * empty optional. The file reader refuses in stages: opening, size, read errors, then non-ASCII
 * bytes, closing the file on each path that opened it. The number parser works on its argument
 * alone.
 */
#include "tessaline/audio/ASCIIText.hpp"

#include <cstdio>
#include <limits>

#include "brindle/samplers/sampler/BRSFZText.hpp"
#include "platform/foundation/RegularFile.hpp"

std::optional<std::string> readASCIIFile(const std::string& path, std::string& error) {
    // Regular files only: a FIFO or device named as a sound file would block for ever.
    std::string why;
    std::int64_t size = 0;
    std::FILE* in = BROpenRegularFile(path.c_str(), why, &size);
    if (!in) {
        error = "The file \u201c" + path + "\u201d couldn\u2019t be opened.";
        return std::nullopt;
    }
    if (size > BRSFZText::maximumBytes) {
        std::fclose(in);
        error = "The file \u201c" + path + "\u201d isn\u2019t in the correct format (larger than 8 MB).";
        return std::nullopt;
    }
    std::string text;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
    // The error flag must be read before fclose, which ends the stream's life. A failed fread and
    // the end of the file both end the loop above.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = "The file \u201c" + path + "\u201d couldn\u2019t be read.";
        return std::nullopt;
    }
    for (unsigned char c : text)
        if (c >= 0x80) {
            error = "The file \u201c" + path + "\u201d isn\u2019t in the correct format (not ASCII text).";
            return std::nullopt;
        }
    return text;
}

std::optional<std::int64_t> parseDecimalInt64(const std::string& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
    if (i == text.size()) return std::nullopt;
    // Gathered as a negative number, whose range is the wider one.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const int digit = text[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. With -922337203685477580
        // gathered, a next digit 8 just reaches the lowest value, while 9 is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The lowest value has no positive counterpart, so "9223372036854775808" is refused although
    // the same digits after "-" are accepted.
    if (value == lowest) return std::nullopt;
    return -value;
}
