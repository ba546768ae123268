/*
 * Turns preset banks into JSON and back, and edits the presets held in one bank. `fromDictionary`
 * builds a bank leniently from parsed JSON; `fromJSONData` parses raw bytes, hands them to it, and
 * then fills in unusable ids with ones derived from the content. `decode` is the strict
 * counterpart and throws on input it can't accept, while `json` writes the form that these paths
 * read. The editing methods find a preset by `uid` alone and act on the first match, so a later
 * preset with the same uid is left as it is.
 */
#include "tessaline/presets/PresetBank.hpp"

#include <algorithm>
#include <initializer_list>

#include "tessaline/audio/UniqueName.hpp"
#include "tessaline/presets/PresetCoding.hpp"

using namespace presetcoding;

namespace {
// Ids made from a file's bytes: 128 bits of two FNV-1a passes with different bases, mixed,
// written as a UUID of version 8 (made here).
std::string digestText(std::initializer_list<std::string_view> parts) {
    // The arithmetic is on unsigned 64-bit values, so overflow wraps the same way on every
    // platform. The ids depend on each constant and on the order of the steps: changing either
    // gives the same file new ids.
    const auto hash = [&](std::uint64_t h) {
        for (const std::string_view part : parts) {
            for (const unsigned char c : part) h = (h ^ c) * 0x100000001B3ull;
            h = (h ^ 0xFF) * 0x100000001B3ull;  // parts "ab","c" differ from "a","bc"
        }
        // Multiplication carries only upwards, so the high bits are folded down before and after
        // it to let the low digits depend on them too.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    };
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // Each half gives sixteen digits, highest first, which makes the 32 that `uuidOfDigest` cuts
    // up.
    for (const std::uint64_t half : {hash(0xCBF29CE484222325ull), hash(0x84222325CBF29CE4ull)})
        for (int shift = 60; shift >= 0; shift -= 4) hex += digits[(half >> shift) & 15];
    return hex;
}

// Expects 32 hex digits and cuts them 8-4-4-4-12. Digit 12 becomes the version and digit 16 the
// variant, which must be 8, 9, A or B: a '7' there has the code 55, 55 % 4 is 3, and so it turns
// into 'B'. The dereference relies on the text being well formed.
UUID uuidOfDigest(std::string hex) {
    hex[12] = '8';
    hex[16] = "89AB"[hex[16] % 4];
    return *UUID::fromString(hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                             hex.substr(16, 4) + "-" + hex.substr(20));
}

std::optional<std::uint8_t> byteOf(const nlohmann::json& value) {
    const auto n = integerOf(value);
    // The range is checked before the cast, which would turn 256 into 0.
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}
}  // namespace

PresetBank::PresetBank(std::optional<UUID> bankUUID, std::string name, std::vector<InstrumentPreset> presets,
                       std::optional<std::uint8_t> number)
    : PresetCollection(std::move(name), std::move(presets)), uuid(bankUUID.value_or(UUID())),
      midiBankChangeNumber(number) {}

std::optional<PresetBank> PresetBank::fromDictionary(const nlohmann::json& d) {
    if (!d.is_object()) return std::nullopt;
    const auto name = textAt(d, "name");
    const auto* presets = objectsAt(d, "presets");
    if (!name || !presets || !boolAt(d, "canDelete")) return std::nullopt;
    std::optional<UUID> uuid;
    if (const auto text = textAt(d, "uuid")) uuid = UUID::fromString(*text);
    std::optional<std::uint8_t> number;
    if (const auto it = d.find("midiBankChangeNumber"); it != d.end()) number = byteOf(*it);
    PresetBank bank(uuid, *name, {}, number);
    // One record per entry, in file order: `fromJSONData` matches the two lists by index.
    for (const auto& preset : *presets) bank.presets.push_back(InstrumentPreset::fromDictionary(preset, false));
    return bank;
}

std::optional<PresetBank> PresetBank::fromJSONData(std::string_view bytes, std::string_view source) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    auto bank = fromDictionary(parsed);
    // Past this point `parsed` is known to be an object with a "presets" array, so the lookups
    // below find what they need.
    if (!bank) return bank;
    const std::string digest = digestText({source, bytes});
    const auto text = textAt(parsed, "uuid");
    if (!text || !UUID::fromString(*text)) bank->uuid = uuidOfDigest(digest);
    // A preset without a uid gets one the same way: both programs edit it under one uid.
    const auto& entries = parsed.at("presets");
    for (std::size_t i = 0; i < bank->presets.size(); ++i)
        if (!textAt(entries[i], "uid")) {
            // The index is part of the digested text, so two presets without a uid in one file get
            // different ids. An `originalUid` given in the file is replaced as well.
            InstrumentPreset& p = bank->presets[i];
            p.uid = p.originalUid = uuidOfDigest(digestText({digest, std::to_string(i)})).uuidString();
        }
    return bank;
}

PresetBank PresetBank::decode(const nlohmann::json& j) {
    requireObject(j, "a bank");
    const std::string uuidText = requireString(j, "uuid");
    const auto uuid = UUID::fromString(uuidText);
    if (!uuid) fail(NSCoderReadCorruptError, "Attempted to decode UUID from invalid UUID string \"" + uuidText + "\"");
    PresetBank bank(uuid, requireString(j, "name"));
    const auto& presets = require(j, "presets");
    if (!presets.is_array()) fail(NSCoderReadCorruptError, "Expected an array for key \"presets\"");
    for (const auto& preset : presets) bank.presets.push_back(InstrumentPreset::decode(preset));
    // A null counts as no number, but any other value must fit a byte.
    if (const auto it = j.find("midiBankChangeNumber"); it != j.end() && !it->is_null()) {
        bank.midiBankChangeNumber = byteOf(*it);
        if (!bank.midiBankChangeNumber)
            fail(NSCoderReadCorruptError, "Expected a number 0 … 255 for key \"midiBankChangeNumber\"");
    }
    bank.canDelete = requireBool(j, "canDelete");
    return bank;
}

nlohmann::ordered_json PresetBank::json() const {
    // `ordered_json` keeps insertion order, so the order of these assignments is the order of the
    // keys in the file.
    nlohmann::ordered_json j;
    j["uuid"] = uuid.uuidString();
    j["name"] = name;
    j["presets"] = nlohmann::ordered_json::array();
    for (const auto& preset : presets) j["presets"].push_back(preset.json());
    if (midiBankChangeNumber) j["midiBankChangeNumber"] = *midiBankChangeNumber;
    j["canDelete"] = canDelete;
    return j;
}

bool PresetBank::removePreset(const InstrumentPreset& preset) {
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.uid == preset.uid; });
    if (it == presets.end()) return false;
    presets.erase(it);
    return true;
}

std::optional<InstrumentPreset> PresetBank::duplicatePreset(const InstrumentPreset& preset) {
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.uid == preset.uid; });
    if (it == presets.end()) return std::nullopt;
    const auto dictionary = preset.dictionary();
    if (!dictionary) return std::nullopt;
    // The content comes from `preset` as passed in; the stored record only gives the place. `true`
    // asks for a fresh uid, where the bank reader passes false to keep the file's.
    InstrumentPreset copy = InstrumentPreset::fromDictionary(*dictionary, true);
    std::vector<std::string> names;
    for (const auto& p : presets) names.push_back(p.name);
    copy.name = uniqueName(preset.name, names);
    const auto index = it - presets.begin();
    presets.insert(presets.begin() + index + 1, copy);
    return copy;
}

std::optional<std::string> PresetBank::oversizedText() const {
    // Counts bytes, not characters: a text of exactly 4096 bytes passes, and a character of two
    // UTF-8 bytes counts twice.
    const auto over = [](const std::string& text) { return text.size() > maxTextBytes; };
    const std::string limit = " is longer than " + std::to_string(maxTextBytes) + " bytes";
    if (over(name)) return "the bank's name" + limit;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const InstrumentPreset& p = presets[i];
        const std::string which = "preset " + std::to_string(i + 1);
        if (over(p.name)) return "the name of " + which + limit;
        if (over(p.infoText)) return "the text of " + which + limit;
        if (over(p.uid) || over(p.originalUid) || over(p.version) || (p.pathOnDisk && over(*p.pathOnDisk)))
            return "a field of " + which + limit;
        // Entries of `parameterValues` can be null and are then passed over.
        for (const auto& pair : p.parameterValues)
            if (pair && over(pair->identifier())) return "a parameter of " + which + limit;
    }
    return std::nullopt;
}
