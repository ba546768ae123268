#pragma once
// Bank files in the shared container, "PresetBanks/<stem>.t2000.bank.json", and the share copies
// under "temp/" in the private folder. No state: any instance serves.
//
// The stem is the name with "/", "\", "%", control characters and a leading "." percent-encoded
// ("%2F"), so a name never reaches outside its folder and two names never share a file. Display
// names are not changed. Banks stored in subfolders by older builds still load: the loader lists
// every depth.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "tessaline/presets/PresetBank.hpp"

class DiskManager {
public:
    static constexpr const char* banksFolder = "PresetBanks";
    static constexpr const char* temporaryFolder = "temp/";
    static constexpr const char* presetFileSuffix = "t2000.preset.json";

    static std::string fileStem(const std::string& name);
    // The name whose stem this is; nothing when no name has it.
    static std::optional<std::string> nameOfStem(const std::string& stem);
    // "PresetBanks/<stem>.t2000.bank.json".
    static std::string bankPath(const std::string& bankName);

    // Writes the bank whole at `at` (else its name's path); false (and a "deboog: error saving
    // preset …" line, and the reason in `error`) when it fails, also when the bytes would pass
    // `PresetBank::maxFileBytes`, the bound the bank is read back with.
    bool saveBank(const PresetBank& bank, std::string* error = nullptr, const std::string& at = {}) const;
    // Renames a file below the container, never over another; false (with a line) when it fails.
    bool moveFile(const std::string& fromRelativePath, const std::string& toRelativePath) const;
    // The banks below "PresetBanks" that decode strictly, in listing order; nothing when there is
    // no such folder or no file decodes.
    std::optional<std::vector<PresetBank>> loadBanks() const;
    // Relative to the container; false (with a line) when nothing was removed.
    bool removeFile(const std::string& relativePath) const;
    // Share copies; nothing when the copy could not be written, so an older file is never shared.
    std::optional<URL> saveTemporaryPreset(const InstrumentPreset& preset) const;
    std::optional<URL> saveTemporaryBank(const PresetBank& bank) const;

    // One file below "PresetBanks": the bank it holds, read strictly or else leniently, or the
    // reason neither reader took it.
    struct StoredFile {
        std::string path;  // relative to the container
        std::optional<PresetBank> bank;
        bool strict = false;
        std::string error;
    };
    // Every file below "PresetBanks" but folders, leftover temporaries of an interrupted write
    // and kept originals; nothing when the folder cannot be listed. A file above
    // `PresetBank::maxFileBytes`, or holding a text above `PresetBank::maxTextBytes`, is read as
    // no bank.
    std::optional<std::vector<StoredFile>> readStoredFiles() const;
    StoredFile readStoredFile(const std::string& relativePath) const;
    // The file holding the bank of that uuid: the first of `likelyPaths` that does, else the first
    // below "PresetBanks" that does; nothing when none does.
    std::optional<StoredFile> findStored(const UUID& uuid, const std::vector<std::string>& likelyPaths) const;

    // Beside a file read leniently, the bytes it had before it is first rewritten.
    static constexpr const char* originalSuffix = ".orig";
    // Copies the file to "<path>.orig" unless that exists; true when the copy was made now.
    bool keepOriginal(const std::string& relativePath) const;

private:
    std::optional<URL> saveTemporary(const nlohmann::ordered_json& json, const std::string& relativePath,
                                     const char* failure) const;
};
