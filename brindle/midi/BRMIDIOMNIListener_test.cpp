/*
 * Feeds controller numbers straight into the two mode listeners, without a MIDI server. Subclasses
 * count the hook calls, and a plain listener shows what the default handlers log.
 */
#include "brindle/midi/BRMIDIOMNIListener.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/BRMIDIMonoPolyListener.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"

namespace {
struct CountingOmni : BRMIDIOMNIListener {
    using BRMIDIOMNIListener::BRMIDIOMNIListener;
    int changes = 0;
    void omniStateChange() override { ++changes; }
};
struct CountingMonoPoly : BRMIDIMonoPolyListener {
    using BRMIDIMonoPolyListener::BRMIDIMonoPolyListener;
    int changes = 0;
    void monoPolyChange() override { ++changes; }
};
}  // namespace

TEST(BRMIDIModeListeners, FollowTheirControllersOnAnyChannel) {
    CountingOmni omni(true);
    // Omni is already on, so 125 must not notify.
    omni.receivedMIDIController(125, 0, 0, 0, 0);
    EXPECT_EQ(omni.changes, 0);
    omni.receivedMIDIController(124, 0, 9, 0, 0);
    // The second 124 finds the flag already cleared and 123 is not an omni controller, so the
    // count stays at 1.
    omni.receivedMIDIController(124, 0, 0, 0, 0);
    omni.receivedMIDIController(123, 0, 0, 0, 0);
    EXPECT_EQ(omni.changes, 1);
    EXPECT_FALSE(omni.omniMode);

    CountingMonoPoly monoPoly(false);
    // Starting from false, 126 sets the flag and the first 127 clears it: two changes.
    monoPoly.receivedMIDIController(126, 0, 3, 0, 0);
    monoPoly.receivedMIDIController(127, 0, 0, 0, 0);
    monoPoly.receivedMIDIController(127, 0, 0, 0, 0);
    monoPoly.receivedMIDIController(123, 0, 0, 0, 0);
    EXPECT_EQ(monoPoly.changes, 2);
    EXPECT_FALSE(monoPoly.monoMode);
}

TEST(BRMIDIModeListeners, DefaultsLogTheirNotifications) {
    OSLogCapture capture;
    BRMIDIOMNIListener listener(false);
    // The note-on adds no line to the expected log.
    listener.receivedMIDINoteOn(60, 100, 0, 0, 0);
    listener.receivedMIDIPropertyChange({});
    listener.receivedMIDINotification({});
    EXPECT_EQ(loggedLines(capture),
              (std::vector<std::string>{"MIDI Property Has Changed.", "MIDI Notification received."}));
}
