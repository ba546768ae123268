#pragma once
// What follows the beat of an incoming MIDI clock; every call has an empty default.
#include <cstdint>

class BRMIDIBeatObserver {
public:
    virtual ~BRMIDIBeatObserver() = default;
    // A start (false) or continue (true) arrived; the first beat follows with the next quarter note.
    virtual void preparePlay(bool continue_) { (void)continue_; }
    virtual void startFirstBeat(bool continue_) { (void)continue_; }
    virtual void stopSRT() {}
    virtual void receivedBeatEvent(std::uint64_t beat) { (void)beat; }
    virtual void receivedQuantum(std::uint64_t time, std::uint8_t quarterNote, std::uint64_t beat,
                                 std::uint64_t quantum) {
        (void)time, (void)quarterNote, (void)beat, (void)quantum;
    }
    virtual void receivedQuarterNoteBeat(std::uint8_t quarterNote) { (void)quarterNote; }
};
