/*
 * Converts presets between records and JSON. The two lenient readers fill gaps with defaults and
 * share readCommonFields(), differing in how they treat uids, the version, the path and odd
 * parameter entries; decode() instead throws at the first field that is absent or of the wrong
 * kind. json() is the one writer, and dictionary() is built on its text. The typed field access
 * comes from the presetcoding helpers.
 */
#include "tessaline/presets/InstrumentPreset.hpp"

#include <charconv>

#include "platform/foundation/NSBundle.hpp"
#include "tessaline/audio/InstrumentParameter.hpp"
#include "tessaline/presets/PresetCoding.hpp"

using namespace presetcoding;

namespace {
constexpr const char* kUnknownVersion = "unknown version";

// The whole text has to be the number, in the C locale's form; no leading blank.
std::optional<float> parseCFloat(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and stops at the first character it cannot use, so " 1" fails at
    // once and "1x" leaves `ptr` short of the end. "0.25" is used up whole and gives 0.25.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return narrowFloat(value);
}

// The fields both dictionary readers read alike.
void readCommonFields(InstrumentPreset& p, const nlohmann::json& d) {
    // A field of another kind counts as missing and takes the default: a position stored as the
    // text "4" reads as 0. The uids, version and path are left to the callers, whose rules for
    // them differ.
    p.name = textAt(d, "name").value_or("PresetFromDictionary");
    p.position = integerAt(d, "position").value_or(0);
    p.infoText = textAt(d, "infoText").value_or(InstrumentPreset::kDefaultInfoText);
    p.modWheelDestination = modwheelDestinationFromDictionary(integerAt(d, "modWheelDestination").value_or(0));
    p.isUser = boolAt(d, "isUser").value_or(false);
    p.bankNumber = integerAt(d, "bankNumber").value_or(0);
    p.programChangeNumber = integerAt(d, "programChangeNumber").value_or(0);
}
}  // namespace

std::string InstrumentPreset::buildVersion() {
    const auto version = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion");
    return version.is_string() ? version.get<std::string>() : kUnknownVersion;
}

ModwheelDestination modwheelDestinationFromDictionary(std::int64_t raw) {
    // Compared in 64 bits, without narrowing first: 4294967297 cut to 32 bits would be 1 and pass
    // for tremolo, but here it falls through to vibrato.
    if (raw == ModwheelDestination::tremolo) return ModwheelDestination::tremolo;
    if (raw == ModwheelDestination::layer2Volume) return ModwheelDestination::layer2Volume;
    return ModwheelDestination::vibrato;
}

nlohmann::ordered_json ParameterValuePair::json() const {
    nlohmann::ordered_json j;
    j["identifier"] = identifier_;
    j["value"] = shortestFloat(value_);
    return j;
}

InstrumentPreset InstrumentPreset::snapshot(std::string name, const std::vector<InstrumentParameter*>& parameters,
                                            std::string infoText, std::int64_t bankNumber,
                                            std::int64_t programChangeNumber,
                                            ModwheelDestination modWheelDestination) {
    InstrumentPreset p(std::move(name));
    p.infoText = std::move(infoText);
    p.bankNumber = bankNumber;
    p.programChangeNumber = programChangeNumber;
    p.modWheelDestination = modWheelDestination;
    // The prefix and the base identifier together form the full key the value is stored under.
    // Each pointer is followed unchecked, so the list must hold no null.
    for (const InstrumentParameter* parameter : parameters)
        p.parameterValues.push_back(std::make_shared<const ParameterValuePair>(
            parameter->identifierPrefix + parameter->baseParameter.identifier(), parameter->param->value()));
    return p;
}

InstrumentPreset InstrumentPreset::fromDictionary(const nlohmann::json& d, bool newUid) {
    InstrumentPreset p;
    // Anything but an object is read as an empty one, which gives a preset made of defaults; the
    // second call gets an object, so the recursion ends there.
    if (!d.is_object()) return fromDictionary(nlohmann::json::object(), newUid);
    // `p` was born with a fresh uid, so asking for a new one just means leaving it alone.
    if (!newUid) p.uid = textAt(d, "uid").value_or(p.uid);
    // Has to follow the choice of uid: the member initializer copied the fresh uid, which a stored
    // one has just replaced.
    p.originalUid = p.uid;
    readCommonFields(p, d);
    p.pathOnDisk = textAt(d, "pathOnDisk");
    p.version = textAt(d, "version").value_or(buildVersion());
    if (const auto* entries = objectsAt(d, "parameterValues"))
        for (const auto& entry : *entries)
            p.parameterValues.push_back(std::make_shared<const ParameterValuePair>(
                textAt(entry, "identifier").value_or(""),
                narrowFloat(numberAt(entry, "value").value_or(0))));
    return p;
}

InstrumentPreset InstrumentPreset::fromDictionary(const nlohmann::json& d) {
    InstrumentPreset p;
    if (!d.is_object()) return fromDictionary(nlohmann::json::object());
    p.uid = textAt(d, "uid").value_or(p.uid);
    // Falls back on the uid settled one line earlier, so the two lines cannot trade places.
    p.originalUid = textAt(d, "originalUid").value_or(p.uid);
    readCommonFields(p, d);
    p.version = textAt(d, "version").value_or(kUnknownVersion);
    if (const auto* entries = objectsAt(d, "parameterValues"))
        for (const auto& entry : *entries) {
            const auto identifier = textAt(entry, "identifier");
            const auto value = entry.find("value");
            // An entry without a usable identifier or without a value is dropped, whereas text
            // that is no number stays in the list as 0.
            if (!identifier || value == entry.end()) continue;
            float v = 0;
            if (value->is_number())
                v = narrowFloat(value->get<double>());
            else if (value->is_string())
                v = parseCFloat(value->get<std::string>()).value_or(0);
            else
                continue;
            p.parameterValues.push_back(std::make_shared<const ParameterValuePair>(*identifier, v));
        }
    return p;
}

nlohmann::ordered_json InstrumentPreset::json() const {
    nlohmann::ordered_json j;
    j["uid"] = uid;
    j["name"] = name;
    j["position"] = position;
    j["infoText"] = infoText;
    j["modWheelDestination"] = modWheelDestination.rawValue();
    j["isUser"] = isUser;
    j["bankNumber"] = bankNumber;
    j["programChangeNumber"] = programChangeNumber;
    if (pathOnDisk) j["pathOnDisk"] = *pathOnDisk;
    j["version"] = version;
    j["originalUid"] = originalUid;
    j["parameterValues"] = nlohmann::ordered_json::array();
    // Null pairs are skipped, so the written list can be shorter than `parameterValues`.
    for (const auto& pair : parameterValues)
        if (pair) j["parameterValues"].push_back(pair->json());
    return j;
}

std::optional<nlohmann::json> InstrumentPreset::dictionary() const {
    try {
        // The replace handler swaps invalid UTF-8 for a substitute character where dump() would
        // otherwise throw. Going through text also turns the ordered object into a plain one,
        // whose keys are sorted.
        auto parsed = nlohmann::json::parse(json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        if (parsed.is_object()) return parsed;
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

InstrumentPreset InstrumentPreset::decode(const nlohmann::json& j) {
    requireObject(j, "a preset");
    InstrumentPreset p;
    p.uid = requireString(j, "uid");
    p.name = requireString(j, "name");
    p.position = requireInteger(j, "position");
    p.infoText = requireString(j, "infoText");
    const std::int64_t wheel = requireInteger(j, "modWheelDestination");
    // The range is tested before the cast to int, since 4294967296 could otherwise shrink to 0 and
    // be taken for vibrato. Every number outside 0 to 2 becomes -1, which fromRaw() refuses; the
    // message still shows the number as stored.
    const auto destination = ModwheelDestination::fromRaw(wheel >= 0 && wheel <= 2 ? static_cast<int>(wheel) : -1);
    if (!destination)
        fail(NSCoderReadCorruptError, "Cannot initialize ModwheelDestination from invalid value " + std::to_string(wheel));
    p.modWheelDestination = *destination;
    p.isUser = requireBool(j, "isUser");
    p.bankNumber = requireInteger(j, "bankNumber");
    p.programChangeNumber = requireInteger(j, "programChangeNumber");
    // The one optional key: absent and null both leave the path empty, but any other kind than
    // text is an error.
    if (const auto it = j.find("pathOnDisk"); it != j.end() && !it->is_null()) {
        if (!it->is_string()) fail(NSCoderReadCorruptError, "Expected a string for key \"pathOnDisk\"");
        p.pathOnDisk = it->get<std::string>();
    }
    p.version = requireString(j, "version");
    p.originalUid = requireString(j, "originalUid");
    const auto& pairs = require(j, "parameterValues");
    if (!pairs.is_array()) fail(NSCoderReadCorruptError, "Expected an array for key \"parameterValues\"");
    // One bad entry fails the whole preset; nothing is dropped or set to 0 as in the lenient
    // readers.
    for (const auto& pair : pairs) {
        requireObject(pair, "a parameter value");
        p.parameterValues.push_back(
            std::make_shared<const ParameterValuePair>(requireString(pair, "identifier"), requireFloat(pair, "value")));
    }
    return p;
}
