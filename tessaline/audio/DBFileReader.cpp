/*
 * Picks the separator from the extension, reads the whole file as text, and cuts it first into
 * lines and then into fields with the same helper.
 */
#include "tessaline/audio/DBFileReader.hpp"

#include <algorithm>

#include "tessaline/audio/ASCIIText.hpp"

namespace {
// Keeps empty pieces, so "a,,b" gives three and columns hold their places. The separator must not
// be empty, or the search would never advance.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + separator.size();
    }
}
}  // namespace

std::optional<std::vector<std::vector<std::string>>> DBFileReader::read(const URL& url) {
    const std::string extension = url.pathExtension();
    std::string separator;
    if (extension == "csv")
        separator = ",";
    else if (extension == "tsv")
        separator = "\t";
    else
        return std::nullopt;
    std::string error;
    const auto text = readASCIIFile(url.path(), error);
    if (!text) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split(*text, "\r\n")) {
        auto fields = split(line, separator);
        // Also drops the empty piece that split returns after a final line ending.
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); })) continue;
        rows.push_back(std::move(fields));
    }
    return rows;
}
