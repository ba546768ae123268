#include "platform/foundation/JSONFile.hpp"

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"

nlohmann::json parseJSON(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number beyond a double (1e400) is the library's out_of_range.
        throw NSError(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                      {{NSLocalizedDescriptionKey,
                        std::string("The data couldn\u2019t be read because it isn\u2019t in the correct format.")},
                       {NSLocalizedFailureReasonErrorKey, std::string(e.what())}});
    }
}

nlohmann::json readJSONFile(const std::string& path) {
    std::string text = FileManager::defaultManager().contentsOfFile(path);
    try {
        return parseJSON(text);
    } catch (const NSError& e) {
        NSUserInfo info = e.userInfo();
        info[NSFilePathErrorKey] = path;
        throw NSError(e.domain(), e.code(), std::move(info));
    }
}

void writeJSONFile(const std::string& path, const nlohmann::json& value, int indent) {
    FileManager::defaultManager().writeFileAtomically(
        path, value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace));
}
