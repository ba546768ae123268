/*
 * Fills a settings record from a JSON object and writes it back as one. Reading starts from the
 * member defaults, lets a key overwrite its field only if the value has the right kind, then runs
 * one range pass over the result. Writing checks no ranges, so a record changed in code goes out
 * as it stands. The getters at the end therefore bound their values again instead of relying on
 * the range pass.
 */
#include "tessaline/presets/AppSetting.hpp"

#include <algorithm>

#include "tessaline/presets/PresetCoding.hpp"
#include "tessaline/presets/SettingRanges.hpp"

using namespace presetcoding;

namespace {
// The field's type picks the overload, so changing a member's type also changes which JSON kinds
// its key accepts. An empty result leaves the field alone, which is how a default survives.
void take(std::string& field, const nlohmann::json& d, const char* key) {
    if (auto v = textAt(d, key)) field = *v;
}
void take(bool& field, const nlohmann::json& d, const char* key) {
    if (auto v = boolAt(d, key)) field = *v;
}
void take(std::int64_t& field, const nlohmann::json& d, const char* key) {
    if (auto v = integerAt(d, key)) field = *v;
}
void take(float& field, const nlohmann::json& d, const char* key) {
    if (auto v = numberAt(d, key)) field = narrowFloat(*v);
}
void take(double& field, const nlohmann::json& d, const char* key) {
    if (auto v = numberAt(d, key)) field = *v;
}

// The clamp must come before the cast, which would wrap: 300 would turn into 44 and -4 into 252,
// where this gives 255 and 0.
std::uint8_t clampedByte(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255)); }
}  // namespace

AppSetting::AppSetting(const nlohmann::json& d) {
    if (!d.is_object()) return;
    take(settingID, d, "settingID");
    take(firstRun, d, "firstRun");
    take(isPreRelease, d, "isPreRelease");
    take(signedMailingList, d, "signedMailingList");
    take(backgroundAudioOn, d, "backgroundAudioOn");
    take(midiChannel, d, "midiChannel");
    take(omniMode, d, "omniMode");
    take(pushNotifications, d, "pushNotifications");
    take(userEmail, d, "userEmail");
    take(bonusPresets, d, "bonusPresets");
    take(bufferLengthRawValue, d, "bufferLengthRawValue");
    take(pitchBendUpperSemitones, d, "pitchBendUpperSemitones");
    take(pitchBendLowerSemitones, d, "pitchBendLowerSemitones");
    take(isEasterEggUnlocked, d, "isEasterEggUnlocked");
    take(velocitySetting, d, "velocitySetting");
    take(velocityTaper, d, "velocityTaper");
    take(launches, d, "launches");
    // All or nothing: ["a", 5] adds no id at all, because every element is checked before the
    // first insert.
    if (const auto it = d.find("deletedPresetBankIDs"); it != d.end() && it->is_array() &&
                                                        std::all_of(it->begin(), it->end(), [](const auto& v) { return v.is_string(); }))
        for (const auto& id : *it) deletedPresetBankIDs.insert(id.template get<std::string>());
    take(platinum, d, "platinum");
    take(labelMode, d, "labelMode");
    take(octaveRange, d, "octaveRange");
    take(darkMode, d, "darkMode");
    take(velocity, d, "velocity");
    take(currentBankIndex, d, "currentBankIndex");
    take(currentPresetIndex, d, "currentPresetIndex");
    take(firstRunAsAUv3, d, "firstRunAsAUv3");
    take(currentPresetUID, d, "currentPresetUID");
    take(currentBankUUID, d, "currentBankUUID");
    // An entry that fromJSON refuses is skipped alone; the others in the list are kept.
    if (const auto* entries = objectsAt(d, "midiCCs"))
        for (const auto& entry : *entries)
            if (auto definition = MIDICCDefinition::fromJSON(entry)) midiCCs.push_back(std::move(*definition));
    // Has to follow the last read: an invalid channel forces omniMode on, and reading that key
    // afterwards would undo it.
    keepInRanges();
}

// Choices outside their list fall back to the default (buffer length 13 becomes 7), while
// quantities move to the nearest end (octave range 50 becomes 8).
void AppSetting::keepInRanges() {
    namespace R = SettingRanges;
    const AppSetting defaults;
    if (!R::midiChannel.contains(midiChannel)) {
        // A channel nobody chose: the instrument listens to every one.
        midiChannel = defaults.midiChannel;
        omniMode = true;
    }
    bufferLengthRawValue = R::bufferLengthRawValue.orDefault(bufferLengthRawValue, defaults.bufferLengthRawValue);
    velocitySetting = R::velocitySetting.orDefault(velocitySetting, defaults.velocitySetting);
    labelMode = R::labelMode.orDefault(labelMode, defaults.labelMode);
    octaveRange = R::octaveRange.clamp(octaveRange);
    velocity = R::velocity.clamp(velocity);
    pitchBendUpperSemitones = R::pitchBendSemitones.clamp(pitchBendUpperSemitones);
    pitchBendLowerSemitones = R::pitchBendSemitones.clamp(pitchBendLowerSemitones);
    velocityTaper = R::velocityTaper.clamp(velocityTaper);
    // Pointers are listed because a list of the values would hold copies, and the clamp would
    // never reach the members.
    for (auto* n : {&launches, &currentBankIndex, &currentPresetIndex}) *n = R::count.clamp(*n);
    for (auto& definition : midiCCs)
        std::erase_if(definition.ccs, [](std::uint8_t cc) { return !R::midiCC.contains(cc); });
}

// ordered_json keeps insertion order, so the order of these statements is the key order in the
// file.
nlohmann::ordered_json AppSetting::json() const {
    nlohmann::ordered_json j;
    j["settingID"] = settingID;
    j["firstRun"] = firstRun;
    j["isPreRelease"] = isPreRelease;
    j["signedMailingList"] = signedMailingList;
    j["backgroundAudioOn"] = backgroundAudioOn;
    j["midiChannel"] = midiChannel;
    j["omniMode"] = omniMode;
    j["pushNotifications"] = pushNotifications;
    j["userEmail"] = userEmail;
    j["bonusPresets"] = bonusPresets;
    j["bufferLengthRawValue"] = bufferLengthRawValue;
    j["pitchBendUpperSemitones"] = shortestFloat(pitchBendUpperSemitones);
    j["pitchBendLowerSemitones"] = shortestFloat(pitchBendLowerSemitones);
    j["isEasterEggUnlocked"] = isEasterEggUnlocked;
    j["velocitySetting"] = velocitySetting;
    j["velocityTaper"] = velocityTaper;
    j["launches"] = launches;
    // Creating the array first keeps the key present for an empty set, when the loop never runs.
    j["deletedPresetBankIDs"] = nlohmann::ordered_json::array();
    for (const auto& id : deletedPresetBankIDs) j["deletedPresetBankIDs"].push_back(id);
    j["platinum"] = platinum;
    j["labelMode"] = labelMode;
    j["octaveRange"] = octaveRange;
    j["darkMode"] = darkMode;
    j["velocity"] = velocity;
    j["currentBankIndex"] = currentBankIndex;
    j["currentPresetIndex"] = currentPresetIndex;
    j["firstRunAsAUv3"] = firstRunAsAUv3;
    j["midiCCs"] = nlohmann::ordered_json::array();
    for (const auto& definition : midiCCs) j["midiCCs"].push_back(definition.json());
    // Empty means unknown: the key is left out, and reading the file back leaves the field empty
    // again.
    if (!currentPresetUID.empty()) j["currentPresetUID"] = currentPresetUID;
    if (!currentBankUUID.empty()) j["currentBankUUID"] = currentBankUUID;
    return j;
}

// Bounds to a byte, not to the reader's range: a channel of 300 set in code gives 255, whereas the
// reader would replace it with the default.
std::uint8_t AppSetting::midiChannelByte() const { return clampedByte(midiChannel); }
std::uint8_t AppSetting::velocityByte() const { return clampedByte(velocity); }

BRSettings::BufferLength AppSetting::bufferLength() const {
    // Tested on the 64-bit value, since a narrowing cast first could bring a huge number into
    // range. The limits and the fallback 7 must stay values fromRaw accepts, because value() needs
    // a result.
    const bool valid = bufferLengthRawValue >= 5 && bufferLengthRawValue <= 12;
    return BRSettings::BufferLength::fromRaw(valid ? static_cast<int>(bufferLengthRawValue) : 7).value();
}

int AppSetting::velocitySettingRawValue() const {
    return velocitySetting >= 0 && velocitySetting <= 2 ? static_cast<int>(velocitySetting) : 0;
}
