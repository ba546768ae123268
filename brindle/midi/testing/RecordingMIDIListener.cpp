/*
 * Turns listener calls into text lines for tests and resets the MIDI server around each test. The
 * message handlers write a name and numbers, let a `tail` helper add port and offset, and pass the
 * line to `record`, which stores it with the current thread. The fixture's `inject` puts bytes in
 * at a source, and the calls that follow can be read back through `calls`.
 */
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

#include "brindle/internals/BRManager.hpp"
#include "brindle/midi/BRMIDI.hpp"

namespace {
// A missing port is written as "nil", so it cannot be mistaken for port 0: channel 1, no port and
// offset 5 give " ch1 portnil @5".
std::string tail(std::uint8_t channel, MIDIPortID port, MIDITimeStamp offset) {
    return " ch" + std::to_string(channel) + " port" + (port ? std::to_string(*port) : "nil") + " @" +
           std::to_string(offset);
}
// System messages have no channel, so this form goes straight to the port.
std::string tail(MIDIPortID port, MIDITimeStamp offset) {
    return std::string(" port") + (port ? std::to_string(*port) : "nil") + " @" + std::to_string(offset);
}
}  // namespace

// Both lists grow under one lock, so entry i of `threads_` belongs to line i of `calls_`.
void RecordingMIDIListener::record(std::string line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(line));
    threads_.push_back(std::this_thread::get_id());
}

void RecordingMIDIListener::receivedMIDINoteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel,
                                               MIDIPortID port, MIDITimeStamp offset) {
    record("noteOn " + std::to_string(note) + " " + std::to_string(velocity) + tail(channel, port, offset));
}

void RecordingMIDIListener::receivedMIDINoteOff(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel,
                                                MIDIPortID port, MIDITimeStamp offset) {
    record("noteOff " + std::to_string(note) + " " + std::to_string(velocity) + tail(channel, port, offset));
}

void RecordingMIDIListener::receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                                   MIDIPortID port, MIDITimeStamp offset) {
    record("controller " + std::to_string(controller) + " " + std::to_string(value) + tail(channel, port, offset));
}

// Written as "polyAftertouch" to keep it apart from the channel-wide overload below, which writes
// "aftertouch".
void RecordingMIDIListener::receivedMIDIAftertouch(std::uint8_t note, std::uint8_t pressure, std::uint8_t channel,
                                                   MIDIPortID port, MIDITimeStamp offset) {
    record("polyAftertouch " + std::to_string(note) + " " + std::to_string(pressure) + tail(channel, port, offset));
}

void RecordingMIDIListener::receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID port,
                                                   MIDITimeStamp offset) {
    record("aftertouch " + std::to_string(pressure) + tail(channel, port, offset));
}

void RecordingMIDIListener::receivedMIDIPitchWheel(std::uint16_t value, std::uint8_t channel, MIDIPortID port,
                                                   MIDITimeStamp offset) {
    record("pitchWheel " + std::to_string(value) + tail(channel, port, offset));
}

void RecordingMIDIListener::receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID port,
                                                      MIDITimeStamp offset) {
    record("program " + std::to_string(program) + tail(channel, port, offset));
}

void RecordingMIDIListener::receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDIPortID port,
                                                      MIDITimeStamp offset) {
    // Bytes are written in decimal: F0 01 F7 becomes "system 240 1 247" before the port.
    std::string bytes;
    for (auto b : data) bytes += " " + std::to_string(b);
    record("system" + bytes + tail(port, offset));
}

void RecordingMIDIListener::receivedMIDISetupChange() {
    if (recordSetupChanges) record("setupChange");
}

// Returns a copy, so the caller can go through it while another thread records more.
std::vector<std::string> RecordingMIDIListener::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::thread::id> RecordingMIDIListener::threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

void RecordingMIDIListener::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    threads_.clear();
}

void MIDIServerFixture::SetUp() {
    MIDIServer::shared().setSystemBridgeEnabled(false);
    // The shared hub lives as long as the process: its client outlasts each test's reset.
    static const bool kept = [] {
        // Being in a static's initializer, this runs once per process, and it has to come before
        // the first reset below, which the hub's client must survive.
        MIDIServer::shared().keepThroughReset(BRManager::midi()->client());
        return true;
    }();
    (void)kept;
    MIDIServer::shared().reset();
}

void MIDIServerFixture::TearDown() { MIDIServer::shared().reset(); }

void MIDIServerFixture::inject(MIDIEndpointRef source, MIDITimeStamp stamp, const std::vector<std::uint8_t>& bytes) {
    // The extra 64 bytes leave room for what the list holds besides the message bytes. Nothing
    // here calls `flush`; that is left to the test.
    MIDIPacketListBuffer buffer(bytes.size() + 64);
    buffer.add(stamp, bytes);
    MIDIServer::shared().inject(source, buffer.list());
}
