/*
 * Runs the preset builder end to end: note descriptions go in, a property list file comes out, and
 * the tests look at that file rather than at the builder's insides. The fixture's written()
 * creates the file and parses it back to JSON, while text() gives the raw characters for the exact
 * comparison. The middle tests cover how notes, trigger modes, IDs and file references follow from
 * the descriptions, and what happens with empty, unplayable or refused lists. The last test loads
 * a written file into a sampler on an offline engine and measures the pitch it plays.
 */
#include "brindle/playback/BRAUPresetBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/PropertyListSerialization.hpp"

namespace {
using json = nlohmann::json;

// Tests share one file name under the base fixture's at(), so the order of calls matters: text()
// and written() show what the latest build left there.
class BRAUPresetBuilderTest : public BRAudioFileTestBase {
protected:
    // Writes the list and reads the file back.
    json written(const std::vector<json>& list, std::optional<double> attack = 0.0,
                 std::optional<double> release = 0.0) {
        // The name is fixed, so a second call in one test replaces the first file. A list the
        // builder refuses would leave the earlier file in place, and that one would be read back
        // here.
        const std::string path = at("preset.aupreset").path();
        BRAUPresetBuilder::createAUPreset(list, path, "Test", attack, release);
        return PropertyListSerialization::propertyListWithData(FileManager::defaultManager().contentsOfFile(path));
    }
    // Reads the file afresh on each call, unparsed. Escapes, key order and number spelling such as
    // 1e-05 are visible only here, since parsing to JSON drops them.
    std::string text() const { return FileManager::defaultManager().contentsOfFile(at("preset.aupreset").path()); }

    // Returns a reference into the preset, so the preset must outlive it. The const operator[]
    // neither adds nor checks entries; tests therefore assert the number of layers before they
    // loop over them.
    static const json& layer(const json& preset, std::size_t i) { return preset["Instrument"]["Layers"][i]; }
    // Takes the first zone only, which is enough because a description yields a single zone. It
    // can't be used on the default layer, whose Zones array is empty.
    static const json& zone(const json& preset, std::size_t i) { return layer(preset, i)["Zones"][0]; }
};

// Written by this builder and checked by hand against the layout: key order, number texts.
const char* kGolden = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>AU version</key>
    <real>1</real>
    <key>Instrument</key>
    <dict>
        <key>Layers</key>
        <array>
            <dict>
                <key>Amplifier</key>
                <dict>
                    <key>ID</key>
                    <integer>0</integer>
                    <key>enabled</key>
                    <true/>
                </dict>
                <key>Connections</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>control</key>
                        <integer>0</integer>
                        <key>destination</key>
                        <integer>816840960</integer>
                        <key>enabled</key>
                        <true/>
                        <key>inverse</key>
                        <false/>
                        <key>scale</key>
                        <real>12800</real>
                        <key>source</key>
                        <integer>300</integer>
                        <key>transform</key>
                        <integer>1</integer>
                    </dict>
                    <dict>
                        <key>ID</key>
                        <integer>1</integer>
                        <key>control</key>
                        <integer>0</integer>
                        <key>destination</key>
                        <integer>1343226112</integer>
                        <key>enabled</key>
                        <true/>
                        <key>inverse</key>
                        <true/>
                        <key>scale</key>
                        <real>-96</real>
                        <key>source</key>
                        <integer>536871168</integer>
                        <key>transform</key>
                        <integer>1</integer>
                    </dict>
                    <dict>
                        <key>ID</key>
                        <integer>2</integer>
                        <key>control</key>
                        <integer>0</integer>
                        <key>destination</key>
                        <integer>1343226112</integer>
                        <key>enabled</key>
                        <true/>
                        <key>inverse</key>
                        <true/>
                        <key>scale</key>
                        <real>-96</real>
                        <key>source</key>
                        <integer>301</integer>
                        <key>transform</key>
                        <integer>1</integer>
                    </dict>
                </array>
                <key>Envelopes</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>Stages</key>
                        <array>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>0</integer>
                                <key>time</key>
                                <real>0.0</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>22</integer>
                                <key>stage</key>
                                <integer>1</integer>
                                <key>time</key>
                                <real>0.25</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>2</integer>
                                <key>time</key>
                                <real>0.0</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>3</integer>
                                <key>time</key>
                                <real>0.0</real>
                            </dict>
                            <dict>
                                <key>level</key>
                                <real>1.0</real>
                                <key>stage</key>
                                <integer>4</integer>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>5</integer>
                                <key>time</key>
                                <real>1e-05</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>6</integer>
                                <key>time</key>
                                <real>0.004999999888241291</real>
                            </dict>
                        </array>
                        <key>enabled</key>
                        <true/>
                    </dict>
                </array>
                <key>Filters</key>
                <dict>
                    <key>ID</key>
                    <integer>0</integer>
                    <key>cutoff</key>
                    <real>20000.0</real>
                    <key>enabled</key>
                    <false/>
                    <key>resonance</key>
                    <real>0.0</real>
                    <key>type</key>
                    <integer>40</integer>
                </dict>
                <key>ID</key>
                <integer>1</integer>
                <key>LFOs</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>delay</key>
                        <real>0.0</real>
                        <key>enabled</key>
                        <true/>
                        <key>rate</key>
                        <real>3.0</real>
                    </dict>
                </array>
                <key>Oscillator</key>
                <dict>
                    <key>ID</key>
                    <integer>0</integer>
                    <key>enabled</key>
                    <true/>
                </dict>
                <key>Zones</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>enabled</key>
                        <true/>
                        <key>loop enabled</key>
                        <false/>
                        <key>max key</key>
                        <integer>62</integer>
                        <key>min key</key>
                        <integer>58</integer>
                        <key>root key</key>
                        <integer>60</integer>
                        <key>waveform</key>
                        <integer>268435457</integer>
                    </dict>
                </array>
                <key>trigger mode</key>
                <integer>11</integer>
                <key>voice count</key>
                <integer>1</integer>
            </dict>
            <dict>
                <key>Amplifier</key>
                <dict>
                    <key>ID</key>
                    <integer>0</integer>
                    <key>enabled</key>
                    <true/>
                </dict>
                <key>Connections</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>control</key>
                        <integer>0</integer>
                        <key>destination</key>
                        <integer>816841216</integer>
                        <key>enabled</key>
                        <true/>
                        <key>inverse</key>
                        <false/>
                        <key>scale</key>
                        <real>12800</real>
                        <key>source</key>
                        <integer>300</integer>
                        <key>transform</key>
                        <integer>1</integer>
                    </dict>
                    <dict>
                        <key>ID</key>
                        <integer>1</integer>
                        <key>control</key>
                        <integer>0</integer>
                        <key>destination</key>
                        <integer>1343226368</integer>
                        <key>enabled</key>
                        <true/>
                        <key>inverse</key>
                        <true/>
                        <key>scale</key>
                        <real>-96</real>
                        <key>source</key>
                        <integer>536871424</integer>
                        <key>transform</key>
                        <integer>1</integer>
                    </dict>
                    <dict>
                        <key>ID</key>
                        <integer>2</integer>
                        <key>control</key>
                        <integer>0</integer>
                        <key>destination</key>
                        <integer>1343226368</integer>
                        <key>enabled</key>
                        <true/>
                        <key>inverse</key>
                        <true/>
                        <key>scale</key>
                        <real>-96</real>
                        <key>source</key>
                        <integer>301</integer>
                        <key>transform</key>
                        <integer>1</integer>
                    </dict>
                </array>
                <key>Envelopes</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>Stages</key>
                        <array>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>0</integer>
                                <key>time</key>
                                <real>0.0</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>22</integer>
                                <key>stage</key>
                                <integer>1</integer>
                                <key>time</key>
                                <real>0.25</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>2</integer>
                                <key>time</key>
                                <real>0.0</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>3</integer>
                                <key>time</key>
                                <real>0.0</real>
                            </dict>
                            <dict>
                                <key>level</key>
                                <real>1.0</real>
                                <key>stage</key>
                                <integer>4</integer>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>5</integer>
                                <key>time</key>
                                <real>1e-05</real>
                            </dict>
                            <dict>
                                <key>curve</key>
                                <integer>20</integer>
                                <key>stage</key>
                                <integer>6</integer>
                                <key>time</key>
                                <real>0.004999999888241291</real>
                            </dict>
                        </array>
                        <key>enabled</key>
                        <true/>
                    </dict>
                </array>
                <key>Filters</key>
                <dict>
                    <key>ID</key>
                    <integer>0</integer>
                    <key>cutoff</key>
                    <real>20000.0</real>
                    <key>enabled</key>
                    <false/>
                    <key>resonance</key>
                    <real>0.0</real>
                    <key>type</key>
                    <integer>40</integer>
                </dict>
                <key>ID</key>
                <integer>2</integer>
                <key>LFOs</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>0</integer>
                        <key>delay</key>
                        <real>0.0</real>
                        <key>enabled</key>
                        <true/>
                        <key>rate</key>
                        <real>3.0</real>
                    </dict>
                </array>
                <key>Oscillator</key>
                <dict>
                    <key>ID</key>
                    <integer>0</integer>
                    <key>enabled</key>
                    <true/>
                </dict>
                <key>Zones</key>
                <array>
                    <dict>
                        <key>ID</key>
                        <integer>1</integer>
                        <key>enabled</key>
                        <true/>
                        <key>loop enabled</key>
                        <true/>
                        <key>max key</key>
                        <integer>64</integer>
                        <key>min key</key>
                        <integer>64</integer>
                        <key>root key</key>
                        <integer>64</integer>
                        <key>waveform</key>
                        <integer>268435457</integer>
                    </dict>
                </array>
                <key>voice count</key>
                <integer>1</integer>
            </dict>
        </array>
        <key>name</key>
        <string>Code Generated Instrument</string>
    </dict>
    <key>coarse tune</key>
    <integer>0</integer>
    <key>data</key>
    <data>
    AAAAAAAAAAAAAAAEAAADhAAAAAAAAAOFAAAAAAAAA4YAAAAAAAADhwAAAAA=
    </data>
    <key>file-references</key>
    <dict>
        <key>Sample:268435457</key>
        <string>/samples/a&amp;b.wav</string>
    </dict>
    <key>fine tune</key>
    <real>0.0</real>
    <key>gain</key>
    <real>0.0</real>
    <key>manufacturer</key>
    <integer>1634758764</integer>
    <key>name</key>
    <string>Test</string>
    <key>output</key>
    <integer>0</integer>
    <key>pan</key>
    <real>0.0</real>
    <key>subtype</key>
    <integer>1935764848</integer>
    <key>type</key>
    <integer>1635085685</integer>
    <key>version</key>
    <integer>0</integer>
    <key>voice count</key>
    <integer>16</integer>
</dict>
</plist>
)";
}  // namespace

// Compares the whole file as text, so a change in key order, indentation or number formatting
// fails here even when the parsed content stays equal. The expected text has to be updated
// together with such a change.
TEST_F(BRAUPresetBuilderTest, TwoDescriptionsOfOneFileWriteTheExactText) {
    // Both entries name the same file, so both zones carry waveform 268435457 and there is one
    // file reference. The second has no startnote, which makes its endnote of 72 count for
    // nothing: min, max and root key are all 64. Its loop mode turns on loop enabled and drops the
    // trigger mode key that the first layer has. The ampersand in the path must come out as
    // &amp;amp; in the XML.
    std::vector<json> list{BRAUPresetBuilder::generateDictionary(60, "/samples/a&b.wav", 58, 62),
                           json::object({{"filename", "/samples/a&b.wav"}, {"rootnote", 64}, {"endnote", 72},
                                         {"triggerMode", "loop"}})};
    // Taken before the build so that there is an independent copy to compare with afterwards.
    const json before = list;
    // The attack of 0.25 lands in the time of stage 1 and the release in that of stage 5, in both
    // layers. The tiny release also pins the exponent form 1e-05.
    written(list, 0.25, 1e-05);
    EXPECT_EQ(json(list), before);  // the caller's descriptions stay as they were
    EXPECT_EQ(text(), kGolden);
}

// Takes each raw string to a mode and back, so a spelling changed on one side only is caught.
TEST(SampleTriggerMode, MatchesItsFourRawValuesExactly) {
    for (const char* raw : {"hold", "trigger", "loop", "repeat"}) {
        auto mode = SampleTriggerMode::fromRaw(raw);
        // Must be an ASSERT: the next line dereferences mode, which is not allowed when it holds
        // nothing.
        ASSERT_TRUE(mode) << raw;
        EXPECT_EQ(mode->rawValue(), raw);
    }
    // Matching is by case and by the whole string: a capital letter, an empty string or one extra
    // letter gives no mode. The builder test below relies on this when it passes "Loop".
    for (const char* raw : {"Loop", "", "loops"}) EXPECT_FALSE(SampleTriggerMode::fromRaw(raw)) << raw;
}

// Feeds seven descriptions through one build and checks the six layers that result, field by
// field. It fixes the fallbacks for missing or unusable notes, the numbering across a skipped
// entry, and the reuse of a waveform for a repeated file.
TEST_F(BRAUPresetBuilderTest, EachDescriptionBecomesALayerWithOneZone) {
    // Each row tries one rule. In the third, "Loop" is not a known mode, so the layer is treated
    // as trigger and does not loop. The fourth and fifth use hold and loop. The last repeats the
    // first file and gives its root as 1.0, which is accepted as note 1, while 2.5 is dropped and
    // the top key falls back to the root.
    const std::vector<json> list{
        {{"filename", "/s/a.wav"}, {"rootnote", 60}, {"endnote", 72}},                            // no start: root only
        {{"filename", "/s/b.wav"}, {"rootnote", 60}, {"startnote", 300}, {"endnote", 64}},        // start not a byte
        {{"filename", "/s/c.wav"}, {"rootnote", 62}, {"startnote", 61}, {"endnote", 63}, {"triggerMode", "Loop"}},
        {{"filename", "/s/d.wav"}, {"rootnote", 50}, {"startnote", 48}, {"endnote", 52}, {"triggerMode", "hold"}},
        {{"filename", "/s/e.wav"}, {"rootnote", 40}, {"startnote", 40}, {"endnote", 41}, {"triggerMode", "loop"}},
        {{"filename", "/s/f.wav"}, {"startnote", 10}, {"endnote", 20}},                           // no root: skipped
        {{"filename", "/s/a.wav"}, {"rootnote", 1.0}, {"startnote", 0}, {"endnote", 2.5}},        // 2.5 is no note
    };
    // Attack and release differ from each other and from zero, so swapping them or leaving one out
    // would show in the stage times.
    const json preset = written(list, 0.5, 2.0);
    struct Want {
        std::int64_t layerID, zoneID, min, max, root, waveform;
        bool loop;
        // True where the layer must carry trigger mode 11, which holds for the trigger mode, a
        // missing mode and an unknown one. The hold and loop rows expect the key to be absent, not
        // merely different.
        bool ignoresNoteOff;
    };
    // The IDs come from the position in the input list: zone ID is the index and layer ID is the
    // index plus one. The skipped sixth description still uses up its numbers, so the sequence
    // goes from layer 5 and zone 4 straight to layer 7 and zone 6. The last row has waveform
    // 268435457 again because its file is the first one's.
    const std::vector<Want> want{
        {1, 0, 60, 60, 60, 268435457, false, true}, {2, 1, 60, 64, 60, 268435458, false, true},
        {3, 2, 61, 63, 62, 268435459, false, true}, {4, 3, 48, 52, 50, 268435460, false, false},
        {5, 4, 40, 41, 40, 268435461, true, false}, {7, 6, 0, 1, 1, 268435457, false, true},
    };
    // Stops the test on a wrong count, since the loop below indexes the layers without further
    // checks.
    ASSERT_EQ(preset["Instrument"]["Layers"].size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Adds the row index to a failure message; without it a failed check in the loop would not
        // say which layer it concerns.
        SCOPED_TRACE(i);
        const json& l = layer(preset, i);
        const json& z = zone(preset, i);
        const Want& w = want[i];
        EXPECT_EQ(l["ID"], w.layerID);
        EXPECT_EQ(l["voice count"], 1);
        // Tests for presence first, because reading a missing key through a const JSON object is
        // undefined. Line order matters for the same reason: the value is read only where the key
        // is expected.
        EXPECT_EQ(l.contains("trigger mode"), w.ignoresNoteOff);
        if (w.ignoresNoteOff) {
            EXPECT_EQ(l["trigger mode"], 11);
        }
        // Compares the complete zone object, so an extra key fails as well as a wrong value. The
        // second row, for example, has start 300, which doesn't fit a byte: min key becomes the
        // root 60 while the end of 64 is kept.
        EXPECT_EQ(z, (json{{"ID", w.zoneID}, {"enabled", true}, {"loop enabled", w.loop}, {"max key", w.max},
                           {"min key", w.min}, {"root key", w.root}, {"waveform", w.waveform}}));
        // Destinations and the velocity source move by 256 a layer.
        const std::int64_t b = w.layerID * 256;
        // The offset follows the layer ID, not the position in the array. For the last layer, at
        // index 5 with ID 7, it is 7 * 256 = 1792, so the first destination is 816842496.
        const json& c = l["Connections"];
        // An ASSERT again, because the checks below index the three connections directly.
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(c[0]["destination"], 816840704 + b);
        EXPECT_EQ(c[1]["destination"], 1343225856 + b);
        // Of the two connections that share a destination, only this one has a source that moves
        // with the layer; the other's source is 301 in both layers of the exact text above.
        EXPECT_EQ(c[1]["source"], 536870912 + b);
        EXPECT_EQ(c[2]["destination"], 1343225856 + b);
        // Stages are listed in the order of their stage numbers, so index 1 is the one that takes
        // the attack and index 5 the one that takes the release.
        const json& stages = l["Envelopes"][0]["Stages"];
        EXPECT_EQ(stages[1]["time"], 0.5);
        EXPECT_EQ(stages[5]["time"], 2.0);
    }
    // Every distinct file has its reference, the skipped one's too.
    ASSERT_EQ(preset["file-references"].size(), 6u);
    // Seven descriptions name six distinct files, since a.wav appears twice. Numbers are given in
    // order of first appearance from 268435457, so f.wav, the sixth file, gets 268435457 + 5 =
    // 268435462 although no zone uses it.
    EXPECT_EQ(preset["file-references"]["Sample:268435462"], "/s/f.wav");
    EXPECT_EQ(preset["name"], "Test");

    // Descriptions made by generateDictionary play as trigger.
    const json generated = written({BRAUPresetBuilder::generateDictionary(60, "/s/a.wav", 50, 70)});
    // The helper's result names a mode that ignores note-off, so the layer has the trigger mode
    // key. The second build went to the same path; the preset parsed earlier is a separate value
    // and is not affected.
    EXPECT_EQ(layer(generated, 0)["trigger mode"], 11);
    EXPECT_EQ(zone(generated, 0)["min key"], 50);
}

// Covers both ways to end up with no layers, an empty list and a list whose only entry can't be
// played. Either way a complete preset is written, with a fixed default layer in place of the
// generated ones. It then checks the top-level values that don't depend on the list.
TEST_F(BRAUPresetBuilderTest, AListWithoutLayersWritesTheDefaultLayerWithNoZones) {
    // Has a filename, so the build isn't refused, but no rootnote, so it yields no layer. A start
    // note alone does not stand in for the root.
    const json unplayable = json::object({{"filename", "/s/a.wav"}, {"startnote", 1}});
    // The two lists have sizes 0 and 1, which the trace uses as a label and the last check of the
    // loop uses as the expected number of file references.
    for (const auto& list : {std::vector<json>{}, std::vector<json>{unplayable}}) {
        SCOPED_TRACE(list.size());
        const json preset = written(list);
        // Searches the raw text, since a zone placeholder left in the file could otherwise pass
        // unnoticed through the parsed checks.
        EXPECT_EQ(text().find("***ZONES***"), std::string::npos);
        ASSERT_EQ(preset["Instrument"]["Layers"].size(), 1u);
        const json& l = layer(preset, 0);
        // The default layer is number 0, whereas layers made from descriptions start at 1.
        EXPECT_EQ(l["ID"], 0);
        // Zones must be there as an empty array; a missing key or a null would not do.
        EXPECT_TRUE(l["Zones"].is_array() && l["Zones"].empty());
        // The per-layer keys that described layers carry are absent here. The voice count checked
        // further down is the one at the top level, a different entry.
        EXPECT_FALSE(l.contains("trigger mode") || l.contains("voice count"));
        std::vector<std::int64_t> ids;
        for (const auto& c : l["Connections"]) ids.push_back(c["ID"]);
        // The order is compared as well as the set: the IDs are not ascending, and the eight
        // connections must stay in this sequence. Described layers have only three, numbered 0 to
        // 2.
        EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 1, 2, 4, 7, 8, 6, 5}));
        // With the order just checked, index 3 is the connection with ID 4 and index 4 the one
        // with ID 7. The value is compared exactly, so all its digits have to survive writing and
        // reading.
        EXPECT_EQ(l["Connections"][3]["max value"], 0.50800001621246338);
        EXPECT_EQ(l["Connections"][4]["min value"], -12800.0);
        EXPECT_EQ(l["LFOs"][0], (json{{"ID", 0}, {"delay", 0.0}, {"enabled", true}, {"rate", 3.0}}));
        // Expects 0 references for the empty list and 1 for the unplayable description: its file
        // is still registered even though no zone points to it.
        EXPECT_EQ(preset["file-references"].size(), list.size());
    }
    // The fixed top level: the unit's identity and its four-parameter state block.
    const json preset = written({});
    EXPECT_EQ(preset["AU version"], 1.0);
    // The comparison above would also accept the integer 1, as JSON numbers compare by value
    // across types. This line makes sure that the file has a real and not an integer.
    EXPECT_TRUE(preset["AU version"].is_number_float());
    // The three codes are four ASCII characters packed with the first in the highest byte: 0x61
    // 'a', 0x70 'p', 0x70 'p', 0x6C 'l'. The property list stores them as plain decimal integers,
    // here 1634758764.
    EXPECT_EQ(preset["manufacturer"], 0x6170706C);  // 'appl'
    EXPECT_EQ(preset["subtype"], 0x73616D70);       // 'samp'
    EXPECT_EQ(preset["type"], 0x61756D75);          // 'aumu'
    EXPECT_EQ(preset["voice count"], 16);
    // The reader turns a data element into a JSON binary value; get_binary throws if the entry
    // came back as anything else, such as a string.
    const auto& bytes = preset["data"].get_binary();
    // 44 bytes are 11 words of 4 bytes. The loop below reads up to i + 3, so the size has to be
    // certain before it runs.
    ASSERT_EQ(bytes.size(), 44u);
    // Rebuilds big-endian 32-bit words, most significant byte first. The bytes 0, 0, 3, 132 give 3
    // * 256 + 132 = 900. The casts come before the shifts because a plain byte would be promoted
    // to int, and a large one shifted by 24 would not fit.
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < 44; i += 4)
        words.push_back(std::uint32_t(bytes[i]) << 24 | std::uint32_t(bytes[i + 1]) << 16 |
                        std::uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
    // After two zero words comes the count 4, then four pairs of a parameter number and its value:
    // 900 to 903, each with value 0. That makes 3 + 4 * 2 = 11 words.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0, 0, 4, 900, 0, 901, 0, 902, 0, 903, 0}));
}

// Checks that a refused list never touches the file already at the path, and that the log says
// why. It goes on to missing envelope times and to a path that can't be written.
TEST_F(BRAUPresetBuilderTest, ABadDescriptionOrAFailedWriteLogsAndLeavesTheFileThere) {
    struct Case {
        std::vector<json> list;
        const char* log;
    };
    // The least a playable description needs: a filename and a root note. With no start note its
    // zone covers the root key alone.
    const json good{{"filename", "/s/a.wav"}, {"rootnote", 60}};
    // A filename that is a number is treated like a missing one. The message depends on the
    // position: a bad first description gives the first text, while a bad one after a good one
    // gives the other.
    const std::vector<Case> cases{
        {{json::object({{"rootnote", 60}})}, "No filename provided in PresetBuilder"},
        {{json::object({{"filename", 5}, {"rootnote", 60}})}, "No filename provided in PresetBuilder"},
        {{good, json::object({{"rootnote", 61}})}, "Unable to load new sound in PresetBuilder"},
    };
    const std::string path = at("preset.aupreset").path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        // Restored for each case so that every round starts from known content, whatever the one
        // before did.
        FileManager::defaultManager().writeFileAtomically(path, "old");
        // Has to exist before the build in order to see its messages, and being local to the loop
        // body it holds those of one case only.
        OSLogCapture capture;
        BRAUPresetBuilder::createAUPreset(c.list, path, "Test", 0.0, 0.0);
        EXPECT_TRUE(logged(capture, c.log));
        // In the third case the first description was good, so unchanged content also shows that
        // no partial preset is written before the bad one is met.
        EXPECT_EQ(text(), "old");
    }

    // Without an attack or release the times are 0 and every description is written.
    const json preset = written({good, json::object({{"filename", "/s/b.wav"}, {"rootnote", 62}})}, std::nullopt,
                                std::nullopt);
    // The attack and release are optional, and leaving them out must not cost any layers. The
    // check looks at the second layer, so it also shows that the entry after the first received
    // its times.
    ASSERT_EQ(preset["Instrument"]["Layers"].size(), 2u);
    EXPECT_EQ(layer(preset, 1)["Envelopes"][0]["Stages"][1]["time"], 0.0);
    EXPECT_EQ(layer(preset, 1)["Envelopes"][0]["Stages"][5]["time"], 0.0);

    // A fresh capture, so that the count at the end covers this one call and not the earlier
    // builds.
    OSLogCapture capture;
    // The folder named missing is not created in this test, which is what makes the write fail
    // while the description itself is valid.
    const std::string nowhere = at("missing/preset.aupreset").path();
    BRAUPresetBuilder::createAUPreset({good}, nowhere, "Test", 0.0, 0.0);
    EXPECT_TRUE(logged(capture, "Could not write to " + nowhere));
    // An exact count: a repeated message or an unrelated extra one fails the test too.
    EXPECT_EQ(capture.messages().size(), 2u);  // and the reason
}

namespace {
// Estimates pitch from rising zero crossings: the whole periods between the first and the last
// one, divided by the frames they span. Crossings at frames 100, 200 and 300 make two periods in
// 200 frames, so 44100 * 2 / 200 = 441 Hz. The 44100 is fixed, so the samples must be rendered at
// that rate.
double frequency(const float* x, std::size_t n) {
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            // The post-increment makes this true at the first crossing only; last moves on with
            // each one.
            if (count++ == 0) first = i;
            last = i;
        }
    // At least two crossings are needed for one period. With fewer, silence included, the result
    // is 0, and the test above also keeps the division from having a zero span.
    return count > 1 ? 44100.0 * double(count - 1) / double(last - first) : 0.0;
}
}  // namespace

// Proves that a written file is usable and not just well formed: two sine samples become two
// zones, the sampler loads the preset, and each played key must sound at the pitch that its
// distance from the zone's root implies.
TEST_F(BRAUPresetBuilderTest, TheWrittenFileLoadsIntoTheSamplerAndPlaysEachZoneOnItsKeys) {
    // Makes one second of a sine at half amplitude, as a single channel at 44100 frames a second.
    // That is far longer than the 4096 frames rendered for a note.
    const auto sine = [](double hertz) {
        std::vector<float> x(44100);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * double(i) / 44100));
        return BRAudioFile::FloatChannelData{x};
    };
    // The two pitches are told apart by frequency alone. The roots given below, 69 for 440 Hz and
    // 76 for 660 Hz, are the keys at which the samples play unshifted.
    const std::string low = write("low.wav", sine(440)).path(), high = write("high.wav", sine(660)).path();
    const std::string path = at("two.aupreset").path();
    // The zones meet without overlap: keys 60 to 70 play the low file and 71 to 84 the high one.
    // One description comes from the helper and one is written by hand, so both forms reach the
    // sampler.
    BRAUPresetBuilder::createAUPreset({BRAUPresetBuilder::generateDictionary(69, low, 60, 70),
                                       json::object({{"filename", high}, {"rootnote", 76}, {"startnote", 71},
                                                     {"endnote", 84}, {"triggerMode", "hold"}})},
                                      path, "Two", 0.0, 0.01);

    auto engine = std::make_shared<AVAudioEngine>();
    auto sampler = std::make_shared<AVAudioUnitSampler>();
    // Manual rendering has to be enabled while the engine is stopped, hence before start(). The
    // 4096 is the largest number of frames one render call may ask for, and the loop below uses
    // all of it.
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2), 4096);
    // A node must be attached to the engine before it can be connected.
    engine->attach(sampler);
    engine->connect(sampler, engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
    engine->start();
    sampler->loadInstrument(URL::fileURLWithPath(path));
    // Uses the engine's own rendering format, as offline rendering requires, and is reused for all
    // renders; each one overwrites the frames before it.
    auto out = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 4096);
    struct Case {
        std::uint8_t key;
        double hertz;
    };
    // A semitone is a factor of 2^(1/12), so key 60, nine below root 69, should give 440 *
    // 2^(-9/12), about 261.6 Hz. The keys are both edges and the root of each zone, including 70
    // and 71, where one zone ends and the next begins.
    for (const Case& c : {Case{69, 440}, Case{60, 440 * std::exp2(-9 / 12.0)}, Case{70, 440 * std::exp2(1 / 12.0)},
                          Case{71, 660 * std::exp2(-5 / 12.0)}, Case{76, 660}, Case{84, 660 * std::exp2(8 / 12.0)}}) {
        SCOPED_TRACE(int(c.key));
        sampler->startNote(c.key, 127, 0);
        engine->renderOffline(4096, *out);
        // The tolerance is 0.5 percent, about 2.2 Hz at 440. Neighbouring keys are nearly 6
        // percent apart, so being one key off fails, while the rounding of crossings to whole
        // frames stays well within it.
        EXPECT_NEAR(frequency(out->floatChannelData()[0], 4096), c.hertz, c.hertz * 0.005);
        // Cuts the note off before the next one starts, since two sounding at once would spoil the
        // crossing count. The short render lets the engine run on between notes.
        sampler->reset();
        engine->renderOffline(64, *out);
    }
    // Outside both zones: silence.
    sampler->startNote(90, 127, 0);
    // Key 90 lies above the top key of 84, so no zone should answer. The peak must be exactly
    // zero, which also shows that nothing still sounds from the notes before.
    engine->renderOffline(512, *out);
    float peak = 0;
    for (int i = 0; i < 512; ++i) peak = std::max(peak, std::abs(out->floatChannelData()[0][i]));
    EXPECT_EQ(peak, 0.0f);
}
