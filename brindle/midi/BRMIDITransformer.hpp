#pragma once
#include <vector>

#include "brindle/midi/BRMIDIEvent.hpp"

// A filter the hub runs over each packet's events before delivery.
class BRMIDITransformer {
public:
    virtual ~BRMIDITransformer() = default;
    virtual std::vector<BRMIDIEvent> transform(const std::vector<BRMIDIEvent>& eventList);
    bool isEqualTo(const BRMIDITransformer& other) const { return this == &other; }
};
