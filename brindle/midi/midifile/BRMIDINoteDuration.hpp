#pragma once
// One note of a track note map: start, end and note number.
#include <cstdint>

struct BRMIDINoteDuration {
    double noteBeginningTime = 0;
    double noteEndTime = 0;
    double noteDuration = 0;
    std::int64_t noteNum = 0;
    std::int64_t noteNumMap = 0;
    std::int64_t noteRange = 0;

    BRMIDINoteDuration(double noteOnPosition, double noteOffPosition, std::int64_t noteNum)
        : noteBeginningTime(noteOnPosition),
          noteEndTime(noteOffPosition),
          noteDuration(noteOffPosition - noteOnPosition),
          noteNum(noteNum) {}
};
