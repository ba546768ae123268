/*
 * Turns JSON text and files into values and back, reporting every parse failure as one
 * corrupt-data error. Reading goes from FileManager through the depth check to the parser, and the
 * path is added to the error on the way out, since parseJSON knows only the text.
 */
#include "platform/foundation/JSONFile.hpp"

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"

bool JSONNestsDeeperThan(std::string_view text, std::size_t depth) {
    std::size_t level = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escaped character never ends the string: in "a\"[" the second quote is skipped
            // and the bracket stays text.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a depth of 100, the 101st bracket open at once returns true.
            if (++level > depth) return true;
        } else if ((c == ']' || c == '}') && level > 0) {
            --level;
        }
    }
    return false;
}

namespace {
NSError damaged(const std::string& reason) {
    return NSError(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                   {{NSLocalizedDescriptionKey,
                     std::string("The data couldn\u2019t be read because it isn\u2019t in the correct format.")},
                    {NSLocalizedFailureReasonErrorKey, reason}});
}
}  // namespace

nlohmann::json parseJSON(std::string_view text) {
    if (JSONNestsDeeperThan(text, kMaximumJSONDepth))
        throw damaged("arrays and objects nest deeper than " + std::to_string(kMaximumJSONDepth) + " levels");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number beyond a double (1e400) is the library's out_of_range.
        throw damaged(e.what());
    }
}

nlohmann::json readJSONFile(const std::string& path) {
    std::string text = FileManager::defaultManager().contentsOfFile(path);
    try {
        return parseJSON(text);
    } catch (const NSError& e) {
        // Domain, code and reason are kept and only the path is added. contentsOfFile stays
        // outside the try, as its errors already carry the path.
        NSUserInfo info = e.userInfo();
        info[NSFilePathErrorKey] = path;
        throw NSError(e.domain(), e.code(), std::move(info));
    }
}

void writeJSONFile(const std::string& path, const nlohmann::json& value, int indent) {
    FileManager::defaultManager().writeFileAtomically(
        path, value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace));
}
