/*
 * Exercises the settings record first by itself and then through the store. The reading tests
 * build records straight from JSON text and compare single fields or the whole written form. The
 * store tests create a ContainerFixture before anything else, because the store calls take no path
 * and work on the container's "settings.json". They cover a full round trip, a save that fails,
 * and a save made after the file was changed from elsewhere.
 */
#include "tessaline/presets/AppSetting.hpp"

#include <gtest/gtest.h>

#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
using json = nlohmann::json;

TEST(AppSetting, DefaultsAreWrittenWholeInOrder) {
    // An independent transcription of the file's 27 keys and defaults.
    const auto golden = nlohmann::ordered_json::parse(R"({"settingID": "main", "firstRun": true, "isPreRelease": false,
        "signedMailingList": false, "backgroundAudioOn": false, "midiChannel": 0, "omniMode": true,
        "pushNotifications": false, "userEmail": "", "bonusPresets": false, "bufferLengthRawValue": 7,
        "pitchBendUpperSemitones": 2.0, "pitchBendLowerSemitones": 2.0, "isEasterEggUnlocked": false,
        "velocitySetting": 0, "velocityTaper": 1.0, "launches": 0, "deletedPresetBankIDs": [], "platinum": false,
        "labelMode": 1, "octaveRange": 2, "darkMode": false, "velocity": 85, "currentBankIndex": 0,
        "currentPresetIndex": 0, "firstRunAsAUv3": false, "midiCCs": []})");
    const auto written = AppSetting().json();
    EXPECT_EQ(written.size(), 27u);
    EXPECT_EQ(written, golden);  // ordered: the key order counts
    // An empty object, unlike default construction, goes through the range pass, so this shows
    // that the pass alters none of the defaults.
    EXPECT_EQ(AppSetting(json::object()).json(), golden);
}

// Each row is parsed and read into a fresh record, so no row depends on another. A new case needs
// only a name, the file text and a check.
TEST(AppSetting, ReadsLeniently) {
    struct Row {
        const char* what;
        const char* file;
        std::function<void(const AppSetting&)> check;
    };
    const std::vector<Row> rows = {
        {"MIDI-learn entries",
         R"({"midiCCs": [{"identifier": "x", "ccs": [1, 300]}, {"ccs": [7]}, {"identifier": "y", "ccs": []}]})",
         [](const AppSetting& s) {
             // A failed ASSERT leaves only this lambda: it guards the index below, and the
             // remaining rows still run.
             ASSERT_EQ(s.midiCCs.size(), 1u);
             // Of three entries only the last survives: the first holds 300, which does not fit a
             // byte, and the second has no identifier. An empty controller list is valid.
             EXPECT_EQ(s.midiCCs[0], (MIDICCDefinition{"y", {}}));
         }},
        {"a list holding a number", R"({"midiCCs": [{"identifier": "y", "ccs": [2]}, 5]})",
         [](const AppSetting& s) { EXPECT_TRUE(s.midiCCs.empty()); }},
        {"deleted ids repeated", R"({"deletedPresetBankIDs": ["a", "a", "b"]})",
         [](const AppSetting& s) { EXPECT_EQ(s.deletedPresetBankIDs, (std::set<std::string>{"a", "b"})); }},
        {"deleted ids as one text", R"({"deletedPresetBankIDs": "a"})",
         [](const AppSetting& s) { EXPECT_TRUE(s.deletedPresetBankIDs.empty()); }},
        {"values of other kinds", R"({"firstRun": 0, "velocity": "90", "settingID": 3, "velocityTaper": "x", "launches": 2.0})",
         [](const AppSetting& s) {
             // 0 is not taken as a bool, nor "90" as a number, nor 3 as a text, so those fields
             // keep their defaults. 2.0 does count as the integer 2.
             EXPECT_TRUE(s.firstRun);
             EXPECT_EQ(s.velocity, 85);
             EXPECT_EQ(s.settingID, "main");
             EXPECT_EQ(s.velocityTaper, 1.0);
             EXPECT_EQ(s.launches, 2);
         }},
        {"choices outside their lists take the default",
         R"({"bufferLengthRawValue": 13, "velocitySetting": 5, "midiChannel": 300, "omniMode": false,
             "labelMode": -1, "unknown": 1})",
         [](const AppSetting& s) {
             EXPECT_EQ(s.bufferLengthRawValue, 7);
             EXPECT_EQ(s.velocitySetting, 0);
             EXPECT_EQ(s.midiChannel, 0);
             // The file says false, but replacing channel 300 also turns omni on. The unknown key
             // is ignored.
             EXPECT_TRUE(s.omniMode);
             EXPECT_EQ(s.labelMode, 1);
         }},
        {"quantities outside their ranges take the nearest end",
         R"({"velocity": -4, "octaveRange": 50, "pitchBendUpperSemitones": 1e9, "pitchBendLowerSemitones": -1,
             "velocityTaper": -1, "launches": -3, "currentBankIndex": -1, "currentPresetIndex": -2,
             "midiCCs": [{"identifier": "y", "ccs": [1, 128, 127]}]})",
         [](const AppSetting& s) {
             // The lower end for velocity is 1, not 0, so -4 becomes 1, while the counts below
             // stop at 0.
             EXPECT_EQ(s.velocity, 1);
             EXPECT_EQ(s.octaveRange, 8);
             EXPECT_EQ(s.pitchBendUpperSemitones, 12.0f);
             EXPECT_EQ(s.pitchBendLowerSemitones, 0.0f);
             EXPECT_EQ(s.velocityTaper, 0.4);
             EXPECT_EQ(s.launches, 0);
             EXPECT_EQ(s.currentBankIndex, 0);
             EXPECT_EQ(s.currentPresetIndex, 0);
             ASSERT_EQ(s.midiCCs.size(), 1u);
             // 128 fits a byte, so the entry is accepted and only that controller is dropped;
             // compare 300 above, which costs the whole entry.
             EXPECT_EQ(s.midiCCs[0].ccs, (std::vector<std::uint8_t>{1, 127}));
         }},
        {"values inside their ranges stay",
         R"({"velocityTaper": 2.5, "pitchBendUpperSemitones": 12, "pitchBendLowerSemitones": 0.5, "octaveRange": 1,
             "velocity": 127, "midiChannel": 15, "omniMode": false})",
         [](const AppSetting& s) {
             EXPECT_EQ(s.velocityTaper, 2.5);
             EXPECT_EQ(s.pitchBendUpperSemitones, 12.0f);
             EXPECT_EQ(s.pitchBendLowerSemitones, 0.5f);
             EXPECT_EQ(s.octaveRange, 1);
             EXPECT_EQ(s.velocity, 127);
             EXPECT_EQ(s.midiChannel, 15);
             // The counterpart to the channel 300 row: with a valid channel, the file's own omni
             // choice stands.
             EXPECT_FALSE(s.omniMode);
         }},
    };
    for (const auto& row : rows) {
        // Adds the row's name to any failure reported from its check, which would otherwise not
        // say which input was read.
        SCOPED_TRACE(row.what);
        row.check(AppSetting(json::parse(row.file)));
    }
    EXPECT_EQ(AppSetting(json::array()).json(), AppSetting().json());
    // A record set in code is applied within a byte and the known choices all the same.
    AppSetting set;
    // Assigning members directly bypasses the range pass, so only the getters bound these values.
    // The results differ from reading the same numbers: 300 gives 255 instead of 0, and -4 gives 0
    // instead of 1.
    set.midiChannel = 300;
    set.velocity = -4;
    set.bufferLengthRawValue = 13;
    set.velocitySetting = 5;
    EXPECT_EQ(set.midiChannelByte(), 255);
    EXPECT_EQ(set.velocityByte(), 0);
    EXPECT_EQ(set.bufferLength().rawValue(), 7);
    EXPECT_EQ(set.velocitySettingRawValue(), 0);
}

// Each of the 27 fields gets an in-range value other than its default, so a key the reader forgot
// would show up as a difference. A new field needs such a value here too.
TEST(AppSetting, RoundTripsThroughTheStoreKeepingEveryValue) {
    ContainerFixture container;
    AppSetting s;
    s.settingID = "other";
    s.firstRun = false;
    s.isPreRelease = s.signedMailingList = s.backgroundAudioOn = s.pushNotifications = s.bonusPresets = true;
    s.isEasterEggUnlocked = s.platinum = s.darkMode = s.firstRunAsAUv3 = true;
    s.omniMode = false;
    s.midiChannel = 9;
    s.userEmail = "a@b";
    s.bufferLengthRawValue = 11;
    // 0.1 has no exact binary form, so this catches a loss of precision between float, text and
    // float.
    s.pitchBendUpperSemitones = 0.1f;
    s.pitchBendLowerSemitones = 12;
    s.velocitySetting = 2;
    s.velocityTaper = 0.4;
    s.launches = 41;
    s.deletedPresetBankIDs = {kAlphaID, kBetaID};
    s.labelMode = 2;
    s.octaveRange = 4;
    s.velocity = 127;
    s.currentBankIndex = 3;
    s.currentPresetIndex = 17;
    s.midiCCs = {{"tessalinevolumeControl", {7, 11}}, {"tessalinedelayMix", {}}};

    EXPECT_FALSE(SettingsStore::exists());
    AppSetting untouched;
    // With no file yet, load reports unreadable, the same result type that later tells apart text
    // which parses but is not an object.
    EXPECT_EQ(SettingsStore::load(untouched), SettingsStore::LoadResult::unreadable);
    ASSERT_TRUE(SettingsStore::save(s));
    EXPECT_TRUE(container.exists("settings.json"));
    AppSetting back;
    ASSERT_EQ(SettingsStore::load(back), SettingsStore::LoadResult::loaded);
    EXPECT_EQ(back.json(), s.json());
    EXPECT_EQ(back.pitchBendUpperSemitones, 0.1f);
    EXPECT_EQ(SettingsStore::deletedPresetBankIDs(), s.deletedPresetBankIDs);

    container.write("settings.json", "[1]");
    EXPECT_EQ(SettingsStore::load(back), SettingsStore::LoadResult::notAnObject);
    // The refused load must leave the record as it was, so it still equals the one saved earlier.
    EXPECT_EQ(back.json(), s.json());
}

TEST(AppSetting, AFailedSaveKeepsTheOldFile) {
    ContainerFixture container;
    AppSetting s;
    ASSERT_TRUE(SettingsStore::save(s));
    const std::string before = container.read("settings.json");
    // Forty extra entries make the new text differ clearly from the old, so a partly or wholly
    // replaced file could not pass the last comparison.
    for (int i = 0; i < 40; ++i) s.midiCCs.push_back({"tessalineparameter" + std::to_string(i), {1, 2, 3}});
    std::string error;
    // Starts as true so that the check below passes only if save really returned false.
    bool saved = true;
    {
        // The inner block confines the failing writes to this one save; the file is read after it
        // ends.
        FailingWrites failing(container.root);
        saved = SettingsStore::save(s, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(container.read("settings.json"), before);
}
}  // namespace

TEST(SettingsStore, ASaveKeepsWhatTheOtherProgramChangedMeanwhile) {
    ContainerFixture container;
    AppSetting mine;
    mine.deletedPresetBankIDs = {"A"};
    ASSERT_TRUE(SettingsStore::save(mine));
    // Loading brings the record level with the file, giving both sides the same starting point: A
    // deleted, channel 0, velocity 85.
    ASSERT_EQ(SettingsStore::load(mine), SettingsStore::LoadResult::loaded);
    // The other program deletes bank B, drops A and changes the channel.
    auto theirs = json::parse(container.read("settings.json"));
    // The braces make an array holding one string. A bare string would be read as no deleted ids.
    theirs["deletedPresetBankIDs"] = {"B"};
    theirs["midiChannel"] = 9;
    container.write("settings.json", theirs.dump());
    // This one deletes C and changes the velocity.
    mine.deletedPresetBankIDs.insert("C");
    mine.velocity = 100;
    ASSERT_TRUE(SettingsStore::save(mine));
    AppSetting stored;
    ASSERT_EQ(SettingsStore::load(stored), SettingsStore::LoadResult::loaded);
    // A is gone although this record still held it, because the other side removed it and this
    // side did not touch it. B and C were each added by one side, and both stay.
    EXPECT_EQ(stored.deletedPresetBankIDs, (std::set<std::string>{"B", "C"}));
    EXPECT_EQ(stored.midiChannel, 9);
    EXPECT_EQ(stored.velocity, 100);
    // An id this program restores goes, whoever listed it.
    stored.deletedPresetBankIDs.erase("B");
    ASSERT_TRUE(SettingsStore::save(stored));
    EXPECT_EQ(SettingsStore::deletedPresetBankIDs(), std::set<std::string>{"C"});
}
