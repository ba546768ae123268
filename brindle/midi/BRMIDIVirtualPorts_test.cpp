/*
 * Exercises the virtual ports from outside by letting a second hub play the part of another
 * program. Messages travel both ways: into the first hub's virtual destination and out of its
 * virtual source. Listeners on both hubs record what arrives, and flush() lets delivery finish
 * before the records are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/EndpointInfo.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

using Calls = std::vector<std::string>;

TEST_F(MIDIServerFixture, VirtualPortsEchoThroughTheHub) {
    auto hub = BRMIDI::create();
    auto listener = std::make_shared<RecordingMIDIListener>();
    hub->addListener(listener);
    OSLogCapture capture;
    hub->createVirtualPorts();
    // The second call must replace the first pair: two log lines, but still one destination and
    // one source.
    hub->createVirtualPorts();
    auto lines = loggedLines(capture);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Creating virtual input and output ports"), 2);
    // Asserted rather than expected, because the lookups at index 0 below need the endpoints to
    // exist.
    ASSERT_EQ(MIDIGetNumberOfDestinations(), 1u);
    ASSERT_EQ(MIDIGetNumberOfSources(), 1u);
    auto destination = EndpointInfo::of(MIDIGetDestination(0));
    EXPECT_EQ(destination.name, "MIDI Client");
    EXPECT_EQ(destination.midiUniqueID, 2000000);
    EXPECT_EQ(EndpointInfo::of(MIDIGetSource(0)).midiUniqueID, 2000001);

    // Another program plays into the virtual destination and listens to the virtual source.
    auto other = BRMIDI::create();
    auto heard = std::make_shared<RecordingMIDIListener>();
    other->addListener(heard);
    // The directions cross over: the hub's virtual output is an input to the other program, and
    // its virtual input is an output.
    other->openInput(2000001);
    other->openOutput(2000000);
    other->sendNoteOnMessage(60, 100, 3);
    hub->sendControllerMessage(1, 64, 0);  // no destination open: leaves through the virtual source only
    flush();
    EXPECT_EQ(listener->calls(), (Calls{"noteOn 60 100 ch3 port2000000 @0"}));
    EXPECT_EQ(heard->calls(), (Calls{"controller 1 64 ch0 port2000001 @0"}));

    EXPECT_TRUE(hub->destroyVirtualInputPort());
    EXPECT_EQ(hub->virtualInput(), 0u);
    EXPECT_NE(hub->virtualOutput(), 0u);
    // Nothing is left to dispose of, so the second call reports false.
    EXPECT_FALSE(hub->destroyVirtualInputPort());
    hub->destroyVirtualPorts();
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
}

TEST_F(MIDIServerFixture, VirtualPortsTakeTheGivenIdentifiers) {
    auto hub = BRMIDI::create();
    hub->createVirtualInputPort(42, "X");
    hub->createVirtualOutputPort(43, "X");
    // The virtual input is listed among the destinations and the virtual output among the inputs,
    // since the lists take the view of other programs.
    EXPECT_EQ(hub->destinationInfos().at(0).midiUniqueID, 42);
    EXPECT_EQ(hub->inputInfos().at(0).midiUniqueID, 43);
    EXPECT_EQ(hub->inputInfos().at(0).name, "X");
}
