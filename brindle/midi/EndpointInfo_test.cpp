/*
 * Checks that properties set on an endpoint reach the matching fields when read through a hub, and
 * that comparison and the keyed form treat the optional port as part of the content.
 */
#include "brindle/midi/EndpointInfo.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

TEST_F(MIDIServerFixture, EndpointInfosReadEveryPropertyAndCompareByContent) {
    auto hub = BRMIDI::create();
    EXPECT_TRUE(hub->inputInfos().empty());
    // Sets a name and the unique ID 9 but no model, so the model below has to read as empty text.
    MIDIEndpointRef synth = MIDIServer::shared().addDestination("Synth", [](const MIDIPacketList*) {}, 9);
    MIDIObjectSetStringProperty(synth, kMIDIPropertyManufacturer, "Maker");
    auto infos = hub->destinationInfos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].name, "Synth");
    EXPECT_EQ(infos[0].manufacturer, "Maker");
    EXPECT_EQ(infos[0].model, "");
    EXPECT_EQ(infos[0].midiUniqueID, 9);
    EXPECT_EQ(infos[0].midiEndpointRef, synth);
    EXPECT_FALSE(infos[0].midiPortRef);

    EndpointInfo moved = infos[0];
    moved.midiEndpointRef += 1;
    EXPECT_EQ(moved, infos[0]);
    EXPECT_EQ(moved.hashValue(), infos[0].hashValue());
    // A port of 0 is still a port: an optional holding 0 differs from an empty one.
    EndpointInfo withPort = infos[0];
    withPort.midiPortRef = 0;
    EXPECT_NE(withPort, infos[0]);
    EndpointInfo renamed = infos[0];
    renamed.image = "x";
    EXPECT_NE(renamed, infos[0]);
}

TEST(EndpointInfo, KeyedForm) {
    EndpointInfo info{"A", "B", "C", "D", "E", "F", 7, 8, std::nullopt};
    nlohmann::json json = info;
    EXPECT_EQ(json.size(), 8u);
    auto back = json.get<EndpointInfo>();
    EXPECT_EQ(back, info);
    EXPECT_EQ(back.midiEndpointRef, 8u);
    info.midiPortRef = 3;
    EXPECT_EQ(nlohmann::json(info).get<EndpointInfo>().midiPortRef, 3u);
    // This object was made before the port was set, so the missing driver owner alone makes
    // reading fail.
    json.erase("driverOwner");
    EXPECT_THROW(json.get<EndpointInfo>(), nlohmann::json::exception);
}
