/*
 * Maps bank names to file paths and moves banks and presets between memory and disk through
 * FilePersistence. Names pass through fileStem, for stored banks and share copies alike. Reading
 * runs through readStoredFile, which tries the strict decoder and then the lenient one;
 * readStoredFiles applies it to the folder listing, loadBanks keeps the strict results and
 * findStored searches by uuid. Saves, moves and removals turn exceptions into a logged line and a
 * failure return.
 */
#include "tessaline/presets/DiskManager.hpp"

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/FilePersistence.hpp"
#include "tessaline/presets/PresetsLog.hpp"

namespace {
using Directory = FilePersistence::Directory;

// The first-byte rule covers only the dot: "a.b" stays as it is, while ".." becomes "%2E.". "%"
// has to be in the set, or the name "a%2Fb" would get the same stem as "a/b". The byte is unsigned
// so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
bool mustEncode(unsigned char c, bool first) {
    return c == '/' || c == '\\' || c == '%' || c < 0x20 || c == 0x7F || (first && c == '.');
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const NSError*>(&e)) return error->localizedDescription();
    return e.what();
}

// What FileManager::writeFileAtomically leaves when the program stops mid-write:
// ".<name>.XXXXXX".
bool isLeftoverTemporary(const std::string& relative) {
    const auto slash = relative.rfind('/');
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const std::string marker = std::string(".") + PresetBank::fileSuffix + ".";
    // ".Keys.t2000.bank.json.Ab12Cd" has 28 characters and the marker 17, so the marker is
    // compared at 28 - 6 - 17 = 5, just before the six trailing characters. The size test keeps
    // that subtraction from wrapping. A stem never starts with a raw dot, so a file at its
    // bankPath is not taken for a leftover.
    return name[0] == '.' && name.size() >= marker.size() + 6 &&
           name.compare(name.size() - 6 - marker.size(), marker.size(), marker) == 0;
}

bool isKeptOriginal(const std::string& relative) {
    const std::string suffix = DiskManager::originalSuffix;
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::string DiskManager::fileStem(const std::string& name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string stem;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (mustEncode(c, i == 0)) {
            stem += '%';
            stem += hex[c >> 4];
            stem += hex[c & 15];
        } else {
            stem += name[i];
        }
    }
    return stem;
}

std::optional<std::string> DiskManager::nameOfStem(const std::string& stem) {
    std::string name;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (stem[i] != '%') {
            name += stem[i];
            continue;
        }
        // Two characters must follow the "%". In "a%2", i is 1 and 1 + 2 >= 3, so the stem is
        // refused before its end is passed.
        if (i + 2 >= stem.size()) return std::nullopt;
        const int high = hexDigit(stem[i + 1]), low = hexDigit(stem[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Accepts only the spelling fileStem itself writes. "%2f" decodes to "/" but encodes back as
    // "%2F", and "%41" decodes to "A", which needs no encoding, so both give nothing.
    if (fileStem(name) != stem) return std::nullopt;
    return name;
}

std::string DiskManager::bankPath(const std::string& bankName) {
    return std::string(banksFolder) + "/" + fileStem(bankName) + "." + PresetBank::fileSuffix;
}

bool DiskManager::saveBank(const PresetBank& bank, std::string* error, const std::string& at) const {
    try {
        FilePersistence::save(bank.json(), Directory::sharedContainer, at.empty() ? bankPath(bank.name) : at,
                              PresetBank::maxFileBytes);
        return true;
    } catch (const std::exception& e) {
        deboog("error saving preset " + bank.name + ": " + errorText(e));
        if (error) *error = errorText(e);
        return false;
    }
}

bool DiskManager::moveFile(const std::string& from, const std::string& to) const {
    try {
        FilePersistence::move(from, to, Directory::sharedContainer);
        return true;
    } catch (const std::exception& e) {
        deboog("could not move " + from + " to " + to + ": " + errorText(e));
        return false;
    }
}

// Nothing means the folder is missing or cannot be listed; a folder without eligible files gives
// an empty vector. Files neither reader takes stay in the result, with no bank.
std::optional<std::vector<DiskManager::StoredFile>> DiskManager::readStoredFiles() const {
    const auto container = FileConstants::sharedContainerPath();
    if (!container) return std::nullopt;
    const std::string folder = *container + "/" + banksFolder;
    const auto& files = FileManager::defaultManager();
    std::vector<std::string> listed;
    try {
        bool isFolder = false;
        if (!files.fileExists(folder, &isFolder) || !isFolder) return std::nullopt;
        listed = files.subpathsOfDirectory(folder);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<StoredFile> found;
    for (const auto& p : listed) {
        bool isFolder = false;
        if (!files.fileExists(folder + "/" + p, &isFolder) || isFolder || isLeftoverTemporary(p) || isKeptOriginal(p))
            continue;
        found.push_back(readStoredFile(std::string(banksFolder) + "/" + p));
    }
    return found;
}

DiskManager::StoredFile DiskManager::readStoredFile(const std::string& relativePath) const {
    StoredFile file{relativePath, std::nullopt, false, {}};
    try {
        const std::string bytes =
            FilePersistence::retrieveData(file.path, Directory::sharedContainer, PresetBank::maxFileBytes);
        // The inner try covers only the strict decode, so its failure hands the bytes already read
        // to the lenient reader. A failed read, or an exception from the lenient reader, reaches
        // the outer catch and leaves the bank empty.
        try {
            file.bank = PresetBank::decode(nlohmann::json::parse(bytes));
            file.strict = true;
        } catch (const std::exception& e) {
            // The strict reader's reason stays even when the lenient one succeeds, so a non-empty
            // error does not mean there is no bank.
            file.error = errorText(e);
            file.bank = PresetBank::fromJSONData(bytes, file.path);
        }
    } catch (const std::exception& e) {
        file.error = errorText(e);
    }
    if (file.bank)
        if (const auto over = file.bank->oversizedText()) {
            // Bank and flag are dropped together to keep the rule that strict implies a bank:
            // loadBanks dereferences the bank of a strict file without testing it.
            file.bank.reset();
            file.strict = false;
            file.error = *over;
        }
    return file;
}

// A likely path counts only if the bank inside has the uuid, so a stale guess costs a read but
// gives no wrong match. The fallback reads every listed file. Leniently read banks match too;
// `strict` in the result tells them apart.
std::optional<DiskManager::StoredFile> DiskManager::findStored(const UUID& uuid,
                                                               const std::vector<std::string>& likelyPaths) const {
    for (const auto& path : likelyPaths) {
        if (!FilePersistence::fileExists(path, Directory::sharedContainer)) continue;
        auto file = readStoredFile(path);
        if (file.bank && file.bank->uuid == uuid) return file;
    }
    if (auto all = readStoredFiles())
        for (auto& file : *all)
            if (file.bank && file.bank->uuid == uuid) return std::move(file);
    return std::nullopt;
}

bool DiskManager::keepOriginal(const std::string& relativePath) const {
    const std::string kept = relativePath + originalSuffix;
    // An existing copy is never replaced, or a second rewrite would put already changed bytes over
    // the first ones. False therefore means either that a copy existed or that copying failed.
    if (FilePersistence::fileExists(kept, Directory::sharedContainer)) return false;
    try {
        FileManager::defaultManager().copyItem(FilePersistence::path(relativePath, Directory::sharedContainer),
                                               FilePersistence::path(kept, Directory::sharedContainer));
        return true;
    } catch (const std::exception& e) {
        deboog("could not keep the original of " + relativePath + ": " + errorText(e));
        return false;
    }
}

std::optional<std::vector<PresetBank>> DiskManager::loadBanks() const {
    const auto stored = readStoredFiles();
    if (!stored) return std::nullopt;
    std::vector<PresetBank> banks;
    for (const auto& file : *stored)
        if (file.strict) banks.push_back(*file.bank);
    if (banks.empty()) return std::nullopt;
    return banks;
}

bool DiskManager::removeFile(const std::string& relativePath) const {
    if (!FileConstants::sharedContainerPath()) return false;
    try {
        FilePersistence::remove(relativePath, Directory::sharedContainer);
        return true;
    } catch (const std::exception& e) {
        deboog("error removing all presets at " + relativePath + " : " + errorText(e));
        return false;
    }
}

std::optional<URL> DiskManager::saveTemporary(const nlohmann::ordered_json& json, const std::string& relativePath,
                                              const char* failure) const {
    try {
        FilePersistence::save(json, Directory::privateFolder, relativePath, PresetBank::maxFileBytes);
        return FilePersistence::url(relativePath, Directory::privateFolder);
    } catch (const std::exception&) {
        deboog(std::string(failure) + relativePath);
        return std::nullopt;
    }
}

std::optional<URL> DiskManager::saveTemporaryPreset(const InstrumentPreset& preset) const {
    // "Lead/1" becomes "temp/Lead%2F1.t2000.preset.json", not a file in a folder "Lead". Presets
    // of equal name share one path, so a later copy replaces the earlier one.
    return saveTemporary(preset.json(), temporaryFolder + fileStem(preset.name) + "." + presetFileSuffix,
                         "Save temporary preset failed - no file found at ");
}

std::optional<URL> DiskManager::saveTemporaryBank(const PresetBank& bank) const {
    return saveTemporary(bank.json(), temporaryFolder + fileStem(bank.name) + "." + PresetBank::fileSuffix,
                         "Save temporary bank failed - no file found at ");
}
