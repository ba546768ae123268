/*
 * Gives tests a MIDI listener whose calls can be read back as text, and the fixture that goes with
 * it. Calls may be recorded on the receive thread while the test reads, so one mutex guards the
 * lists, and `flush` lets a test wait before it compares them.
 */
#pragma once
// A listener that writes each call as one line ("noteOn 60 100 ch1 port0 @0"), with the thread
// it came on; and a fixture that starts each test on an empty MIDI server without the bridge.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brindle/midi/BRMIDIListener.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDIServer.hpp"

class RecordingMIDIListener : public BRMIDIListener {
public:
    void receivedMIDINoteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, MIDIPortID port,
                            MIDITimeStamp offset) override;
    void receivedMIDINoteOff(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, MIDIPortID port,
                             MIDITimeStamp offset) override;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID port,
                                MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t note, std::uint8_t pressure, std::uint8_t channel, MIDIPortID port,
                                MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t pressure, std::uint8_t channel, MIDIPortID port,
                                MIDITimeStamp offset) override;
    void receivedMIDIPitchWheel(std::uint16_t value, std::uint8_t channel, MIDIPortID port,
                                MIDITimeStamp offset) override;
    void receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID port,
                                   MIDITimeStamp offset) override;
    void receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDIPortID port,
                                   MIDITimeStamp offset) override;
    void receivedMIDISetupChange() override;

    // Set this before the listener can be called, since it is read without the mutex. While it is
    // false, setup changes leave no line among the expected messages.
    bool recordSetupChanges = false;
    std::vector<std::string> calls() const;
    // Matches `calls()` entry for entry, provided nothing is recorded between the two reads.
    std::vector<std::thread::id> threads() const;
    void clear();

private:
    void record(std::string line);
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::thread::id> threads_;
};

// A derived fixture that overrides SetUp or TearDown has to call these versions too, or the server
// is not reset around its tests.
class MIDIServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Waits for the receive thread.
    static void flush() { MIDIServer::shared().flush(); }
    static void inject(MIDIEndpointRef source, MIDITimeStamp stamp, const std::vector<std::uint8_t>& bytes);
};
