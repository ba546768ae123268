#pragma once
// One note as a music track holds it: number, velocity, channel, length and start.
#include <cstdint>
#include <string>

#include "brindle/sequencing/BRDuration.hpp"

struct BRMIDINoteData {
    std::uint8_t noteNumber = 0;
    std::uint8_t velocity = 0;
    std::uint8_t channel = 0;
    BRDuration duration;
    BRDuration position;

    // Five lines: "note: 60", "velocity: 100", "channel: 0", "duration: 1.0", "position: 0.0".
    std::string description() const;
};

// Durations and positions compare by beats only.
bool operator==(const BRMIDINoteData& left, const BRMIDINoteData& right);
