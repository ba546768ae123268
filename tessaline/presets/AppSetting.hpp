#pragma once
// The settings both programs keep in "settings.json" at the root of the shared container: MIDI
// channel and omni, the keyboard's look and velocity, bend ranges, buffer length, MIDI-learn
// assignments, bookkeeping and the banks the user deleted. Written whole, 27 keys in field
// order (and the last preset's uid and bank when known); read leniently (a missing key or a value
// of another kind keeps the default) and kept inside the limits of SettingRanges.hpp.
// Shared by reference: the screens' owner and the presets manager reach one record.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "brindle/internals/BRSettings.hpp"
#include "tessaline/audio/MIDICCDefinition.hpp"

class AppSetting {
public:
    AppSetting() = default;
    // The lenient reader; anything but an object gives the defaults.
    explicit AppSetting(const nlohmann::json& dictionary);

    std::string settingID = "main";
    bool firstRun = true;
    bool isPreRelease = false;
    bool signedMailingList = false;
    bool backgroundAudioOn = false;
    std::int64_t midiChannel = 0;
    bool omniMode = true;
    bool pushNotifications = false;
    std::string userEmail;
    bool bonusPresets = false;
    std::int64_t bufferLengthRawValue = 7;
    float pitchBendUpperSemitones = 2;
    float pitchBendLowerSemitones = 2;  // a positive number of semitones down
    bool isEasterEggUnlocked = false;
    std::int64_t velocitySetting = 0;
    double velocityTaper = 1;
    std::int64_t launches = 0;
    std::set<std::string> deletedPresetBankIDs;  // upper-case uuid texts
    bool platinum = false;
    std::int64_t labelMode = 1;
    std::int64_t octaveRange = 2;
    bool darkMode = false;
    std::int64_t velocity = 85;
    std::int64_t currentBankIndex = 0;
    std::int64_t currentPresetIndex = 0;
    bool firstRunAsAUv3 = false;
    std::vector<MIDICCDefinition> midiCCs;
    // The preset loaded last, exactly: its uid and its bank's uuid (written only when known, after
    // the 27 keys). `currentPresetIndex` is not unique: it is only the fall-back for older files.
    std::string currentPresetUID;
    std::string currentBankUUID;

    nlohmann::ordered_json json() const;

    // What applying the record uses; the reader has put the fields in range already, these hold
    // for a record set in code too.
    std::uint8_t midiChannelByte() const;
    std::uint8_t velocityByte() const;
    BRSettings::BufferLength bufferLength() const;
    int velocitySettingRawValue() const;

private:
    void keepInRanges();
};
