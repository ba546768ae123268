#pragma once
// A bank: the unit stored as one file "<name>.t2000.bank.json", exported and imported. Banks are
// told apart by `uuid`. Stored banks are read strictly (`decode`); factory and imported banks by
// the lenient dictionary reader, which keeps each preset's uid and makes every bank deletable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/UUID.hpp"
#include "tessaline/presets/PresetCollection.hpp"

class PresetBank : public PresetCollection {
public:
    static constexpr const char* fileSuffix = "t2000.bank.json";
    // No real bank comes near these; a file or text above them is refused, never cut.
    static constexpr std::size_t maxFileBytes = 16u << 20;
    static constexpr std::size_t maxTextBytes = 4096;

    // No uuid makes a fresh one.
    PresetBank(std::optional<UUID> bankUUID, std::string name, std::vector<InstrumentPreset> presets = {},
               std::optional<std::uint8_t> number = std::nullopt);

    UUID uuid;
    std::optional<std::uint8_t> midiBankChangeNumber;
    bool canDelete = true;  // stored and read back; nothing consults it

    // Nothing when "name", "presets" (an array of objects) or "canDelete" (a boolean) is missing
    // or of another kind. A "uuid" that is no UUID text gives a fresh uuid; a number
    // outside 0 … 255 gives none.
    static std::optional<PresetBank> fromDictionary(const nlohmann::json& dictionary);
    // The bytes of a bank file; nothing when they are no JSON object or the reader above refuses.
    // A "uuid" that is no UUID text gives one made from the bytes and `source` (the file's
    // path), and so does a preset without a text "uid": every read of one file, in any program,
    // gives the bank and its presets the same ids.
    static std::optional<PresetBank> fromJSONData(std::string_view bytes, std::string_view source = {});
    // Strict, as stored banks are read: any missing key, wrong kind, bad uuid, number outside
    // 0 … 255 or bad preset throws NSError.
    static PresetBank decode(const nlohmann::json& json);

    // Keys "uuid", "name", "presets", "midiBankChangeNumber" (only when present), "canDelete".
    nlohmann::ordered_json json() const override;

    // What of the bank is longer than `maxTextBytes` (its name, or a preset's name, text, uid,
    // version, path or parameter identifier); nothing when all are within it.
    std::optional<std::string> oversizedText() const;

    // Removes the first preset with that uid; false when there is none.
    bool removePreset(const InstrumentPreset& preset);
    // A copy of `preset` (fresh uid, a name unique in the bank) put right after the first preset
    // with its uid; nothing when the bank does not hold it.
    std::optional<InstrumentPreset> duplicatePreset(const InstrumentPreset& preset);
};
