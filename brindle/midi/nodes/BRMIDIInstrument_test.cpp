/*
 * Checks that MIDI sent to an instrument's private destination, or handed straight to its listener
 * methods, ends in the right handler with the right numbers. RecordingInstrument replaces handlers
 * with versions that write one text line per call, and the tests compare those lines, or the list
 * of active notes, with what they expect. `send` returns once the receive thread has delivered, so
 * results can be read right after it. The last test uses the plain instrument, to follow a note
 * through to `play`.
 */
#include "brindle/midi/nodes/BRMIDIInstrument.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/testing/MIDIDestinationSender.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

namespace {
using Packets = std::vector<std::vector<std::uint8_t>>;

// Overriding one overload hides the inherited others of that name, so the using-declarations bring
// back forms such as the program-change handler that takes a port, which a test calls.
class RecordingInstrument : public BRMIDIInstrument {
public:
    using BRMIDIInstrument::BRMIDIInstrument;
    using BRMIDIInstrument::receivedMIDIAftertouch;
    using BRMIDIInstrument::receivedMIDINoteOn;
    using BRMIDIInstrument::receivedMIDIProgramChange;
    using BRMIDIInstrument::stop;

    void start(std::uint8_t n, std::uint8_t v, std::uint8_t c, MIDITimeStamp o) override {
        record("start " + s(n) + " " + s(v) + " ch" + s(c) + " @" + s(o));
    }
    void stop(std::uint8_t n, std::uint8_t c, MIDITimeStamp o) override {
        record("stop " + s(n) + " ch" + s(c) + " @" + s(o));
    }
    void receivedMIDIController(std::uint8_t cc, std::uint8_t v, std::uint8_t c, MIDIPortID p, MIDITimeStamp o) override {
        record("controller " + s(cc) + " " + s(v) + " ch" + s(c) + port(p) + " @" + s(o));
    }
    void receivedMIDIAftertouch(std::uint8_t n, std::uint8_t v, std::uint8_t c, MIDIPortID p, MIDITimeStamp o) override {
        record("aftertouch " + s(n) + " " + s(v) + " ch" + s(c) + port(p) + " @" + s(o));
    }
    void receivedMIDIAftertouch(std::uint8_t v, std::uint8_t c, MIDIPortID p, MIDITimeStamp o) override {
        record("pressure " + s(v) + " ch" + s(c) + port(p) + " @" + s(o));
    }
    void receivedMIDIPitchWheel(std::uint16_t v, std::uint8_t c, MIDIPortID p, MIDITimeStamp o) override {
        record("wheel " + s(v) + " ch" + s(c) + port(p) + " @" + s(o));
    }
    void receivedMIDIProgramChange(std::uint8_t v, std::uint8_t c, MIDITimeStamp o) override {
        record("program " + s(v) + " ch" + s(c) + " @" + s(o));
    }

    // Hands over the lines and leaves the list empty, so each case is compared with its own calls
    // only.
    std::vector<std::string> takeCalls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    static std::string s(std::uint64_t v) { return std::to_string(v); }
    // An absent port adds nothing, so the lines expected below without " port" also check that
    // messages from the private destination carry no port.
    static std::string port(MIDIPortID p) { return p ? " port" + s(static_cast<std::uint64_t>(*p)) : ""; }
    void record(std::string line) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(line));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

using BRMIDIInstrumentTest = MIDIServerFixture;
}  // namespace

TEST_F(BRMIDIInstrumentTest, NamesItsPrivateDestination) {
    for (const auto& [given, expected] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "Brindle MIDI Instrument"}, {"Drums", "Drums"}}) {
        auto instrument = BRPolyphonicNode::make<BRMIDIInstrument>(given);
        std::string name;
        std::int32_t isPrivate = 0;
        ASSERT_EQ(MIDIObjectGetStringProperty(instrument->midiIn(), kMIDIPropertyName, &name), noErr);
        MIDIObjectGetIntegerProperty(instrument->midiIn(), kMIDIPropertyPrivate, &isPrivate);
        EXPECT_EQ(name, expected);
        EXPECT_EQ(instrument->name(), expected);
        EXPECT_EQ(isPrivate, 1);
    }
}

TEST_F(BRMIDIInstrumentTest, MessagesAtTheDestinationReachTheHandlers) {
    auto instrument = BRPolyphonicNode::make<RecordingInstrument>("Rec");
    MIDIDestinationSender sender;
    // The low half of a status byte is the channel: 0x92 0x3C 0x64 is a note-on for channel 2,
    // note 60, velocity 100. Pitch wheel sends its low seven bits first, so 0x00 0x40 gives 0x40
    // << 7 = 8192, the centre, and 0x7F 0x7F gives 16383, the top. The realtime bytes 0xF8 and
    // 0xFE must cause no call, and two messages in one packet must cause two calls, in order.
    const std::vector<std::pair<Packets, std::vector<std::string>>> cases = {
        {{{0x92, 0x3C, 0x64}}, {"start 60 100 ch2 @0"}},
        {{{0x92, 0x3C, 0x00}}, {"stop 60 ch2 @0"}},
        {{{0x82, 0x3C, 0x40}}, {"stop 60 ch2 @0"}},
        {{{0xE1, 0x00, 0x40}}, {"wheel 8192 ch1 @0"}},
        {{{0xE1, 0x7F, 0x7F}}, {"wheel 16383 ch1 @0"}},
        {{{0xC5, 0x07}}, {"program 7 ch5 @0"}},
        {{{0xD5, 0x30}}, {"pressure 48 ch5 @0"}},
        {{{0xA3, 0x40, 0x10}}, {"aftertouch 64 16 ch3 @0"}},
        {{{0xB3, 0x01, 0x20}}, {"controller 1 32 ch3 @0"}},
        {{{0xF8}, {0xFE}}, {}},
        {{{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}}, {"start 60 100 ch0 @0", "stop 60 ch0 @0"}},
    };
    for (const auto& [packets, calls] : cases) {
        SCOPED_TRACE(calls.empty() ? "nothing" : calls[0]);
        sender.send(instrument->midiIn(), packets);
        EXPECT_EQ(instrument->takeCalls(), calls);
    }
    EXPECT_TRUE(instrument->mpeActiveNotes().empty());
}

TEST_F(BRMIDIInstrumentTest, ActiveNotesFollowNoteOnsAndNoteOffs) {
    auto instrument = BRPolyphonicNode::make<RecordingInstrument>("Rec");
    using Notes = std::vector<BRMIDIInstrument::NoteAndChannel>;
    instrument->receivedMIDINoteOn(60, 100, 0, 5);
    instrument->receivedMIDINoteOn(60, 100, 0, 5);
    instrument->receivedMIDINoteOn(62, 100, 0, 5);
    EXPECT_EQ(instrument->mpeActiveNotes(), (Notes{{60, 0}, {60, 0}, {62, 0}}));
    // One note-off removes both entries for note 60 on channel 0, yet `stop` is called once.
    instrument->receivedMIDINoteOff(60, 0, 0, 7, 9);
    EXPECT_EQ(instrument->mpeActiveNotes(), (Notes{{62, 0}}));
    // A note-on with velocity 0 ends the note, in the bookkeeping too.
    instrument->receivedMIDINoteOn(62, 0, 0, 5);
    EXPECT_TRUE(instrument->mpeActiveNotes().empty());
    // The listener form drops the port and hands no offset on.
    instrument->receivedMIDIProgramChange(3, 1, MIDIPortID(7), 9);
    // Starts and stops are recorded with offset 0 although the calls passed 5 and 9, while the
    // program change arrives with the 9 it was given.
    EXPECT_EQ(instrument->takeCalls(), (std::vector<std::string>{"start 60 100 ch0 @0", "start 60 100 ch0 @0",
                                                                 "start 62 100 ch0 @0", "stop 60 ch0 @0",
                                                                 "stop 62 ch0 @0", "program 3 ch1 @9"}));
}

TEST_F(BRMIDIInstrumentTest, BaseNoteOnReachesTheNodesPlayAndTheDestinationGoesWithTheInstrument) {
    auto instrument = BRPolyphonicNode::make<BRMIDIInstrument>(std::nullopt);
    MIDIDestinationSender sender;
    OSLogCapture capture;
    sender.send(instrument->midiIn(), {{0x90, 0x3C, 0x64}});
    auto lines = loggedLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    // The frequency is 440 * 2^((60 - 69) / 12), about 261.63 Hz; `rfind` with position 0 matches
    // only at the start of the line, so later digits do not matter.
    EXPECT_EQ(lines[0].rfind("Playing note: 60, velocity: 100, frequency: 261.6", 0), 0u) << lines[0];

    // Copied first, since the instrument can no longer be asked after `reset`. The last send, to a
    // destination that is gone, only has to return.
    const MIDIEndpointRef destination = instrument->midiIn();
    instrument.reset();
    std::string name;
    EXPECT_NE(MIDIObjectGetStringProperty(destination, kMIDIPropertyName, &name), noErr);
    sender.send(destination, {{0x90, 0x3C, 0x64}});
}
