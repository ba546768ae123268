#pragma once
// Host times for the messages of one system port, from the port's own spacing: the system gives
// each message's time since the one before (stamped by the sequencer's queue as it arrived), so
// a burst the reading thread takes in at once keeps its spacing. The times are anchored on when
// a message is taken in: never later than that, and at most `window` earlier, so a drifting
// clock or a long pause does not carry the times away.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

class MIDIArrivalStamps {
public:
    static constexpr double window = 0.05;  // seconds

    // The time stamp of a message taken in at `arrival`, `sinceLast` seconds after the last one
    // (by the system's clock; 0 or less for the first).
    MIDITimeStamp next(double sinceLast, MIDITimeStamp arrival) {
        MIDITimeStamp t = arrival;
        if (last_ != 0) {
            const double spacing = sinceLast > 0.0 && std::isfinite(sinceLast) ? sinceLast : 0.0;
            const MIDITimeStamp reach = AudioConvertNanosToHostTime(static_cast<std::uint64_t>(window * 1e9));
            const MIDITimeStamp earliest = arrival > reach ? arrival - reach : 0;
            const MIDITimeStamp spaced =
                last_ + AudioConvertNanosToHostTime(static_cast<std::uint64_t>(std::llround(std::min(spacing, 1e6) * 1e9)));
            t = std::clamp(spaced, earliest, arrival);
        }
        last_ = t;
        return t;
    }

private:
    MIDITimeStamp last_ = 0;
};
