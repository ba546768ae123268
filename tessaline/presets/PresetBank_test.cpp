/*
 * Checks that banks survive the trip through JSON, that the lenient and strict readers differ
 * where they should, and that ids and edits behave predictably. Most cases start from one fixture
 * bank written to JSON, in which a single key is changed or erased before reading. The later tests
 * compare what is written with what is read back, and follow the list of uids through a
 * duplication and a removal.
 */
#include "tessaline/presets/PresetBank.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSError.hpp"
#include "tessaline/presets/AutomaticPresetCollection.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
using json = nlohmann::json;

std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Dumping and parsing again turns the ordered JSON into the plain kind the readers take, and
// passes it through text as a real file would be.
json bankFile() { return json::parse(fixtureBank("Keys", 3, kAlphaID).json().dump()); }

// Takes `j` by value, so the caller's object stays unchanged and one base file can serve several
// cases.
json with(json j, const std::string& key, json value) {
    j[key] = std::move(value);
    return j;
}

TEST(PresetBank, BankFilesThroughBothReaders) {
    struct Row {
        const char* what;
        json file;
        bool lenient;  // the dictionary reader gives a bank
        bool strict;   // strict decoding gives one
        std::optional<std::uint8_t> number;  // as the dictionary reader reads it
    };
    // `with` can only set a key, so files that lack one are prepared here by erasing it.
    json noCanDelete = bankFile();
    noCanDelete.erase("canDelete");
    json noNumber = bankFile();
    noNumber.erase("midiBankChangeNumber");
    json noOriginal = bankFile();
    noOriginal["presets"][1].erase("originalUid");
    const std::vector<Row> rows = {
        {"as written", bankFile(), true, true, 3},
        {"canDelete false", with(bankFile(), "canDelete", false), true, true, 3},
        {"no canDelete", noCanDelete, false, false, {}},
        {"text canDelete", with(bankFile(), "canDelete", "true"), false, false, {}},
        {"number 256", with(bankFile(), "midiBankChangeNumber", 256), true, false, {}},
        {"number -1", with(bankFile(), "midiBankChangeNumber", -1), true, false, {}},
        {"number null", with(bankFile(), "midiBankChangeNumber", nullptr), true, true, {}},
        {"no number", noNumber, true, true, {}},
        {"bad uuid", with(bankFile(), "uuid", "not-a-uuid"), true, false, 3},
        {"a preset without originalUid", noOriginal, true, false, 3},
        {"presets holding a number", with(bankFile(), "presets", json::array({1})), false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto bank = PresetBank::fromDictionary(row.file);
        EXPECT_EQ(bank.has_value(), row.lenient);
        if (bank) {
            // Holds for the "canDelete false" row too: the lenient reader demands the key but
            // drops its value, whereas strict decoding below keeps it.
            EXPECT_TRUE(bank->canDelete);
            EXPECT_EQ(bank->midiBankChangeNumber, row.number);
            EXPECT_EQ(bank->presetUIDs(), (std::vector<std::string>{"Keys-0", "Keys-1"}));
            // In the row without `originalUid`, the lenient reader falls back to the preset's uid,
            // so the same expectation fits each bank it accepts.
            EXPECT_EQ(bank->presets[1].originalUid, "Keys-1");
        }
        if (row.strict) {
            const auto stored = PresetBank::decode(row.file);
            EXPECT_EQ(stored.canDelete, row.file["canDelete"].get<bool>());
            EXPECT_EQ(stored.uuid.uuidString(), kAlphaID);
        } else {
            EXPECT_THROW(PresetBank::decode(row.file), NSError);
        }
    }
}

TEST(PresetBank, ABadUuidOrAMissingUidIsOneIdPerFile) {
    // The uuid is a number here, not a malformed text, so it is rejected for its kind. Only the
    // second preset loses its uid; the first shows that an existing one is kept.
    json file = with(bankFile(), "uuid", 12);
    file["presets"][1].erase("uid");
    // `other` differs from `bytes` only in the bank's name, which is enough to change the digest.
    const std::string bytes = file.dump(), other = with(file, "name", "Other").dump();
    const auto first = PresetBank::fromJSONData(bytes, "a"), second = PresetBank::fromJSONData(bytes, "a");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->uuid, second->uuid);
    EXPECT_EQ(first->presets[0].uid, "Keys-0");
    EXPECT_EQ(first->presets[1].uid, second->presets[1].uid);
    EXPECT_EQ(first->presets[1].originalUid, first->presets[1].uid);
    EXPECT_TRUE(UUID::fromString(first->presets[1].uid));
    // Another file, or the same bytes at another path, is another bank.
    EXPECT_NE(PresetBank::fromJSONData(bytes, "b")->uuid, first->uuid);
    EXPECT_NE(PresetBank::fromJSONData(other, "a")->uuid, first->uuid);
    EXPECT_NE(PresetBank::fromJSONData(bytes, "b")->presets[1].uid, first->presets[1].uid);
    // The first input is valid JSON but no object and is refused by the dictionary reader; the
    // second is cut short and fails in the parser.
    EXPECT_FALSE(PresetBank::fromJSONData("[1, 2]"));
    EXPECT_FALSE(PresetBank::fromJSONData("{\"name\": "));
}

TEST(PresetBank, WritesKeysInOrderAndReadsBackStrictly) {
    // Without a number, the key "midiBankChangeNumber" must be left out altogether, not written as
    // null.
    PresetBank empty(std::nullopt, "Empty");
    std::vector<std::string> keys = keysOf(empty.json());
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "name", "presets", "canDelete"}));
    EXPECT_TRUE(empty.json()["presets"].is_array());
    EXPECT_TRUE(empty.presetUIDs().empty());

    // 255 is the highest number a bank can carry, so the upper edge of the range makes the round
    // trip as well.
    const auto bank = fixtureBank("Keys", 255, kAlphaID);
    const auto back = PresetBank::decode(json::parse(bank.json().dump()));
    EXPECT_EQ(back.json(), bank.json());
    const AutomaticPresetCollection all("All", bank.presets, 0);
    EXPECT_EQ(AutomaticPresetCollection::decode(json::parse(all.json().dump()))->json(), all.json());
}

TEST(PresetBank, RemoveAndDuplicateActOnTheFirstWithTheUid) {
    PresetBank bank(std::nullopt, "B");
    // The first and last presets share the uid "p", which shows which of the two the methods pick.
    bank.presets = {fixturePreset("Pad 3", "p"), fixturePreset("Lead", "q"), fixturePreset("Pad 3 again", "p")};
    const auto copy = bank.duplicatePreset(bank.presets[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "Pad 4");
    EXPECT_NE(copy->uid, "p");
    EXPECT_EQ(copy->originalUid, copy->uid);
    EXPECT_EQ(copy->parameterValues.at(0)->value(), 0.5f);
    // The copy stands right after the first "p", not at the end or after the last one.
    EXPECT_EQ(bank.presetUIDs(), (std::vector<std::string>{"p", copy->uid, "q", "p"}));
    EXPECT_EQ(bank.duplicatePreset(fixturePreset("Gone", "zz")), std::nullopt);

    // The name passed in matches no preset, so the match must come from the uid.
    EXPECT_TRUE(bank.removePreset(fixturePreset("any name", "p")));
    EXPECT_EQ(bank.presetUIDs(), (std::vector<std::string>{copy->uid, "q", "p"}));
    EXPECT_FALSE(bank.removePreset(fixturePreset("Gone", "zz")));
    // Three presets, plus one copy, less one removal; the failed calls changed nothing.
    EXPECT_EQ(bank.presets.size(), 3u);
}
}  // namespace
