/*
 * Checks reading and writing of presets against one sample, storedPreset(), which with() and
 * without() alter one key at a time. A table runs each dictionary through both lenient readers
 * side by side so their differences show, and a second table holds what the strict decoder must
 * refuse. The remaining tests cover fresh uids, the written form with its bit-exact floats, and
 * snapshots of live parameters.
 */
#include "tessaline/presets/InstrumentPreset.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/foundation/NSError.hpp"
#include "tessaline/audio/InstrumentParameter.hpp"

namespace {
using json = nlohmann::json;

// Takes the ordered type on purpose: a plain json object would list its keys sorted, and the
// written order could not be checked.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The uid and originalUid differ so that a reader that mixes them up is caught, and the other
// fields hold values unlike the defaults, so a field that was not read shows too.
json storedPreset() {
    return json::parse(R"({"uid": "U1", "name": "Pad", "position": 4, "infoText": "Soft", "modWheelDestination": 2,
        "isUser": true, "bankNumber": 3, "programChangeNumber": 12, "pathOnDisk": "/x", "version": "7",
        "originalUid": "O1", "parameterValues": [{"identifier": "tessalinevolumeControl", "value": 0.25}]})");
}

// The object is taken by value, so the caller's sample stays whole for the next case.
json with(json j, const std::string& key, json value) {
    j[key] = std::move(value);
    return j;
}
json without(json j, const std::string& key) {
    j.erase(key);
    return j;
}

// The pairs as "identifier=value" texts.
std::vector<std::string> pairs(const InstrumentPreset& p) {
    std::vector<std::string> out;
    for (const auto& pair : p.parameterValues) {
        char value[32];
        // %g keeps six significant digits, so 0.3f prints as "0.3" and not with the digits a float
        // adds further on.
        std::snprintf(value, sizeof value, "%g", pair->value());
        out.push_back(pair->identifier() + "=" + value);
    }
    return out;
}

TEST(InstrumentPreset, BothDictionaryReadersOverOneTable) {
    // Asked for at run time because it depends on the bundle the tests run in; only the bank
    // reader falls back on it.
    const std::string runningVersion = InstrumentPreset::buildVersion();
    struct Row {
        const char* what;
        json dictionary;
        std::function<void(const InstrumentPreset& bank, const InstrumentPreset& host)> check;
    };
    // `bank` is the result of the two-argument reader and `host` that of the one-argument reader,
    // both given the same dictionary.
    const std::vector<Row> rows = {
        {"a whole stored preset", storedPreset(),
         [](const InstrumentPreset& b, const InstrumentPreset& h) {
             EXPECT_EQ(b.uid, "U1");
             EXPECT_EQ(b.originalUid, "U1");  // the bank reader ties it to the uid
             EXPECT_EQ(h.originalUid, "O1");  // the host reader keeps it
             for (const auto* p : {&b, &h}) {
                 EXPECT_EQ(p->name, "Pad");
                 EXPECT_EQ(p->position, 4);
                 EXPECT_EQ(p->modWheelDestination, ModwheelDestination::layer2Volume);
                 EXPECT_TRUE(p->isUser);
                 EXPECT_EQ(p->bankNumber, 3);
                 EXPECT_EQ(p->programChangeNumber, 12);
                 EXPECT_EQ(p->version, "7");
             }
             EXPECT_EQ(b.pathOnDisk, "/x");
             EXPECT_EQ(h.pathOnDisk, std::nullopt);
         }},
        {"an empty dictionary", json::object(),
         [&](const InstrumentPreset& b, const InstrumentPreset& h) {
             for (const auto* p : {&b, &h}) {
                 EXPECT_EQ(p->name, "PresetFromDictionary");
                 EXPECT_EQ(p->infoText, "Your Preset");
                 // A UUID's text is 32 hexadecimal digits and 4 hyphens, so 36 characters show
                 // that a uid was generated.
                 EXPECT_EQ(p->uid.size(), 36u);
                 EXPECT_EQ(p->originalUid, p->uid);
                 EXPECT_TRUE(p->parameterValues.empty());
             }
             EXPECT_EQ(b.version, runningVersion);
             EXPECT_EQ(h.version, "unknown version");
         }},
        {"mod wheel 3", with(storedPreset(), "modWheelDestination", 3),
         [](const InstrumentPreset& b, const InstrumentPreset& h) {
             // One past the last destination: the lenient readers settle for vibrato, while the
             // strict test below expects the same number to throw.
             EXPECT_EQ(b.modWheelDestination, ModwheelDestination::vibrato);
             EXPECT_EQ(h.modWheelDestination, ModwheelDestination::vibrato);
         }},
        {"values of other kinds take the defaults",
         json::parse(R"({"uid": 5, "name": 1, "position": "4", "isUser": 1, "bankNumber": 2.5, "version": null})"),
         [&](const InstrumentPreset& b, const InstrumentPreset& h) {
             for (const auto* p : {&b, &h}) {
                 // The number 5 must not be turned into the text "5". Likewise the text "4" is no
                 // position, 1 is no boolean and 2.5 is no bank number.
                 EXPECT_NE(p->uid, "5");
                 EXPECT_EQ(p->name, "PresetFromDictionary");
                 EXPECT_EQ(p->position, 0);
                 EXPECT_FALSE(p->isUser);
                 EXPECT_EQ(p->bankNumber, 0);
             }
             EXPECT_EQ(b.version, runningVersion);
         }},
        {"entries of every kind",
         with(storedPreset(), "parameterValues",
              json::parse(R"([{"identifier": "a", "value": "0.25"}, {"value": 0.5}, {"identifier": "c"},
                  {"identifier": "d", "value": " 1"}, {"identifier": "e", "value": true}, {"identifier": "f", "value": 2}])")),
         [](const InstrumentPreset& b, const InstrumentPreset& h) {
             // The bank reader keeps all six entries: the missing identifier becomes "", and the
             // texts, the missing value and the boolean become 0.
             EXPECT_EQ(pairs(b), (std::vector<std::string>{"a=0", "=0.5", "c=0", "d=0", "e=0", "f=2"}));
             // The host reader drops the entry without an identifier, "c" without a value and the
             // boolean "e". It reads the text "0.25" as a number; " 1" fails on its leading blank,
             // yet "d" stays with 0.
             EXPECT_EQ(pairs(h), (std::vector<std::string>{"a=0.25", "d=0", "f=2"}));
         }},
        {"a list with one entry that is no dictionary",
         with(storedPreset(), "parameterValues", json::parse(R"([{"identifier": "a", "value": 1}, 7])")),
         [](const InstrumentPreset& b, const InstrumentPreset& h) {
             // The stray 7 costs the whole list, including the sound entry "a", in both readers.
             EXPECT_TRUE(b.parameterValues.empty());
             EXPECT_TRUE(h.parameterValues.empty());
         }},
        {"no dictionary at all", json::array(),
         [](const InstrumentPreset& b, const InstrumentPreset& h) {
             EXPECT_EQ(b.name, "PresetFromDictionary");
             EXPECT_EQ(h.name, "PresetFromDictionary");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // False keeps a stored uid, which the first row relies on when it expects "U1".
        row.check(InstrumentPreset::fromDictionary(row.dictionary, false), InstrumentPreset::fromDictionary(row.dictionary));
    }
}

TEST(InstrumentPreset, NewUidReplacesBothUids) {
    const auto fresh = InstrumentPreset::fromDictionary(storedPreset(), true);
    EXPECT_NE(fresh.uid, "U1");
    EXPECT_EQ(fresh.uid.size(), 36u);
    EXPECT_EQ(fresh.originalUid, fresh.uid);
    // A second read of the same dictionary must give yet another uid, so a fixed replacement would
    // not pass.
    EXPECT_NE(InstrumentPreset::fromDictionary(storedPreset(), true).uid, fresh.uid);
}

TEST(InstrumentPreset, StrictDecodingTakesOnlyWholeFiles) {
    const json good = storedPreset();
    // The unaltered sample has to decode first; otherwise the refusals below could come from the
    // sample and not from the one change made in each.
    EXPECT_EQ(InstrumentPreset::decode(good).originalUid, "O1");
    EXPECT_EQ(InstrumentPreset::decode(without(good, "pathOnDisk")).pathOnDisk, std::nullopt);
    EXPECT_EQ(InstrumentPreset::decode(with(good, "pathOnDisk", nullptr)).pathOnDisk, std::nullopt);
    // Each row breaks one rule. The wheel numbers lie just outside 0 to 2 on either side, and 1e39
    // is a valid double but beyond the largest float, about 3.4e38.
    const std::vector<std::pair<const char*, json>> bad = {
        {"mod wheel 3", with(good, "modWheelDestination", 3)},
        {"mod wheel -1", with(good, "modWheelDestination", -1)},
        {"no originalUid", without(good, "originalUid")},
        {"null name", with(good, "name", nullptr)},
        {"text position", with(good, "position", "4")},
        {"number isUser", with(good, "isUser", 1)},
        {"pair without value", with(good, "parameterValues", json::parse(R"([{"identifier": "a"}])"))},
        {"value past a float", with(good, "parameterValues", json::parse(R"([{"identifier": "a", "value": 1e39}])"))},
        {"no object", json::array()},
    };
    for (const auto& [what, j] : bad) {
        SCOPED_TRACE(what);
        EXPECT_THROW(InstrumentPreset::decode(j), NSError);
    }
}

TEST(InstrumentPreset, WritesKeysInFieldOrderAndFloatsBitExact) {
    InstrumentPreset p("Pad");
    EXPECT_EQ(p.originalUid, p.uid);
    EXPECT_EQ(p.infoText, "Your Preset");
    // Values that are easily lost in text: fractions with no exact binary form, the smallest
    // normal and subnormal floats, the largest float and negative zero.
    const std::vector<float> awkward = {0.1f, 1.0f / 3, 7.038531e-26f, FLT_MIN, FLT_TRUE_MIN, FLT_MAX, -0.0f, 10000};
    for (float v : awkward) p.parameterValues.push_back(std::make_shared<const ParameterValuePair>("x", v));

    std::vector<std::string> keys = keysOf(p.json());
    EXPECT_EQ(keys, (std::vector<std::string>{"uid", "name", "position", "infoText", "modWheelDestination", "isUser",
                                              "bankNumber", "programChangeNumber", "version", "originalUid",
                                              "parameterValues"}));
    EXPECT_FALSE(p.dictionary()->contains("pathOnDisk"));
    p.pathOnDisk = "/p";
    keys = keysOf(p.json());
    // Index 8 lies straight after programChangeNumber and before version, so an optional path
    // leaves the order of the other keys alone.
    EXPECT_EQ(keys.at(8), "pathOnDisk");

    const std::string text = p.json().dump();
    // The closing brace in the search text proves that no digits follow 0.1; the comma in the next
    // one proves that the position is written as 0 and not 0.0.
    EXPECT_NE(text.find("\"value\":0.1}"), std::string::npos) << text;  // short, not 0.10000000149011612
    EXPECT_NE(text.find("\"position\":0,"), std::string::npos);
    const auto back = InstrumentPreset::decode(json::parse(text));
    ASSERT_EQ(back.parameterValues.size(), awkward.size());
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        const float got = back.parameterValues[i]->value();
        // Bytes are compared because -0.0f == 0.0f holds, so an ordinary comparison would miss a
        // lost sign.
        EXPECT_EQ(std::memcmp(&got, &awkward[i], sizeof got), 0) << awkward[i];
    }
    EXPECT_EQ(back.pathOnDisk, "/p");
    const auto dict = *p.dictionary();
    EXPECT_TRUE(dict["isUser"].is_boolean());
    EXPECT_EQ(dict["parameterValues"][0]["identifier"], "x");
}

TEST(InstrumentPreset, SnapshotTakesEachParameterInOrder) {
    InstrumentParameter volume(BaseParameter::mainVolume, 0.3f), sound(BaseParameter::layer2Sound, 204);
    // The sound is listed before the volume, against the order of declaration, to show that the
    // pairs follow the list. Its value of 204 also shows that values are not squeezed into 0 to 1.
    const auto p = InstrumentPreset::snapshot("Now", {&sound, &volume}, "Mine", 2, 7, ModwheelDestination::tremolo);
    EXPECT_EQ(pairs(p), (std::vector<std::string>{"tessalinelayer2Sound=204", "tessalinevolumeControl=0.3"}));
    EXPECT_EQ(p.infoText, "Mine");
    EXPECT_EQ(p.bankNumber, 2);
    EXPECT_EQ(p.programChangeNumber, 7);
    EXPECT_EQ(p.modWheelDestination, ModwheelDestination::tremolo);
    EXPECT_EQ(p.position, 0);
    EXPECT_EQ(p.originalUid, p.uid);
    // No parameters is a valid input and gives a preset without pairs.
    EXPECT_TRUE(InstrumentPreset::snapshot("Empty", {}, "", 0, 0, ModwheelDestination::vibrato).parameterValues.empty());
}
}  // namespace
