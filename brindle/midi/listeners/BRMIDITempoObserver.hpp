#pragma once
// What wants the tempo of an incoming MIDI clock; every call has an empty default.
#include <string>

class BRMIDITempoObserver {
public:
    virtual ~BRMIDITempoObserver() = default;
    // An incoming clock has begun.
    virtual void midiClockLeaderMode() {}
    // No incoming clock is running.
    virtual void midiClockLeaderEnabled() {}
    virtual void receivedTempo(double bpm, const std::string& label) { (void)bpm, (void)label; }
};
