/*
 * Maps the first byte of a system message to a transport state and an observer call. Both
 * overloads end in the same switch, which uses neither port nor time stamp.
 */
#include "brindle/midi/listeners/BRMIDISystemRealTimeListener.hpp"

#include "brindle/internals/BRLog.hpp"

void BRMIDISystemRealTimeListener::receivedMIDISystemCommand(const std::vector<std::uint8_t>& data,
                                                             MIDIPortID, MIDITimeStamp offset) {
    receivedMIDISystemCommand(data, offset);
}

void BRMIDISystemRealTimeListener::receivedMIDISystemCommand(const std::vector<std::uint8_t>& data,
                                                             MIDITimeStamp) {
    if (data.empty()) return;
    switch (data[0]) {
        case 0xFA:
            BRLog("Incoming MMC [Start]", BRLogHandle::midi());
            // Set before the observers run, because they may read state() from within the call.
            state_ = SRTState::playing;
            observers_.forEach([this](auto& o) { o.startSRT(*this); });
            break;
        case 0xFB:
            BRLog("Incoming MMC [Continue]", BRLogHandle::midi());
            state_ = SRTState::playing;
            observers_.forEach([this](auto& o) { o.continueSRT(*this); });
            break;
        case 0xFC:
            BRLog("Incoming MMC [Stop]", BRLogHandle::midi());
            // A stop while playing pauses; a second stop, or one that arrives before any start,
            // gives stopped.
            state_ = state_ == SRTState::playing ? SRTState::paused : SRTState::stopped;
            observers_.forEach([this](auto& o) { o.stopSRT(*this); });
            break;
        // Other messages, such as the timing clock 0xF8, neither change the state nor notify.
        default:
            break;
    }
}
