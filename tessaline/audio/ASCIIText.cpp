#include "tessaline/audio/ASCIIText.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

std::optional<std::string> readASCIIFile(const std::string& path, std::string& error) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) {
        error = "The file \u201c" + path + "\u201d couldn\u2019t be opened.";
        return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        error = "The file \u201c" + path + "\u201d couldn\u2019t be read.";
        return std::nullopt;
    }
    std::string text = all.str();
    for (unsigned char c : text)
        if (c >= 0x80) {
            error = "The file \u201c" + path + "\u201d isn\u2019t in the correct format (not ASCII text).";
            return std::nullopt;
        }
    return text;
}
