#include "tessaline/presets/FilePersistence.hpp"

#include <filesystem>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
[[noreturn]] void noFolder() {
    throw NSError(NSCocoaErrorDomain, NSFileNoSuchFileError,
                  {{NSLocalizedDescriptionKey, std::string("There is no shared container to keep the file in.")}});
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

std::optional<std::string> FilePersistence::folder(Directory directory) {
    if (directory == Directory::privateFolder) return withoutTrailingSlash(NSTemporaryDirectory());
    return FileConstants::sharedContainerPath();
}

std::string FilePersistence::path(const std::string& relativePath, Directory directory) {
    const auto root = folder(directory);
    if (!root) noFolder();
    return *root + "/" + relativePath;
}

void FilePersistence::save(const nlohmann::ordered_json& value, Directory directory, const std::string& relativePath) {
    const std::string full = path(relativePath, directory);
    const auto& files = FileManager::defaultManager();
    files.createDirectory(URL::fileURLWithPath(full).deletingLastPathComponent().path(), true);
    files.writeFileAtomically(full, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string FilePersistence::retrieveData(const std::string& relativePath, Directory directory, std::size_t maxBytes) {
    return readBounded(path(relativePath, directory), maxBytes);
}

std::string FilePersistence::readBounded(const std::string& full, std::size_t maxBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(full, ec);
    if (!ec && size > maxBytes)
        throw NSError(NSCocoaErrorDomain, NSFileReadTooLargeError,
                      {{NSLocalizedDescriptionKey, "The file \u201c" + full + "\u201d is larger than " +
                                                       std::to_string(maxBytes >> 20) + " MB (" + std::to_string(size) +
                                                       " bytes)."},
                       {NSFilePathErrorKey, full}});
    return FileManager::defaultManager().contentsOfFile(full);
}

std::unique_ptr<FileLock> FilePersistence::lockSharedContainer() {
    const auto root = folder(Directory::sharedContainer);
    if (!root) return nullptr;
    return std::make_unique<FileLock>(*root + "/presets.lock");
}

nlohmann::json FilePersistence::retrieveJSON(const std::string& relativePath, Directory directory) {
    return readJSONFile(path(relativePath, directory));
}

bool FilePersistence::fileExists(const std::string& relativePath, Directory directory) {
    const auto root = folder(directory);
    return root && FileManager::defaultManager().fileExists(*root + "/" + relativePath);
}

URL FilePersistence::url(const std::string& relativePath, Directory directory) {
    const std::string full = path(relativePath, directory);
    if (!FileManager::defaultManager().fileExists(full))
        throw NSError(NSCocoaErrorDomain, NSFileReadNoSuchFileError,
                      {{NSLocalizedDescriptionKey, "No file at \u201c" + full + "\u201d"}, {NSFilePathErrorKey, full}});
    return URL::fileURLWithPath(full);
}

void FilePersistence::remove(const std::string& relativePath, Directory directory) {
    FileManager::defaultManager().removeItem(path(relativePath, directory));
}
