#pragma once
// Places MIDI time stamps (host time) on the render cycles of a graph, as JACK MIDI clients do:
// an event is played one cycle after its time stamp, on the frame the stamp falls on, so events
// keep their spacing at a constant latency of one cycle; one stamped later waits for its frame.
// The render thread notes each cycle's start; any thread maps a stamp to the frame, counted from
// the start of the next cycle, at which the event is to be played.
#include <atomic>
#include <cstdint>

#include "platform/coremidi/CoreMIDI.hpp"

class BRMIDICycleClock {
public:
    // Render thread: a cycle starts at `hostTime`.
    void cycleStarted(std::uint64_t hostTime) { start_.store(hostTime, std::memory_order_release); }
    // At `sampleRate` frames per second. 0 for a stamp of 0 (at once), for a stamp before the
    // last cycle's start, and while no cycle has started.
    std::uint64_t offsetInNextCycle(MIDITimeStamp stamp, double sampleRate) const;

private:
    std::atomic<std::uint64_t> start_{0};
};
