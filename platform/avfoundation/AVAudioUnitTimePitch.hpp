#pragma once
// The platform's time-and-pitch unit as a node (AUTimePitch): rate 1/32 … 32 (1), pitch in cents
// −2400 … 2400 (0), overlap 3 … 32 (8), and `bypass`. Values outside the ranges are held at
// their ends.
#include "platform/avfoundation/AVAudioUnitEffect.hpp"

class AVAudioUnitTimePitch : public AVAudioUnitEffect {
public:
    AVAudioUnitTimePitch();
    std::string description() const override { return describe("AVAudioUnitTimePitch"); }

    float rate() const;
    void setRate(float rate);
    float pitch() const;
    void setPitch(float cents);
    float overlap() const;
    void setOverlap(float overlap);
};
