#pragma once
// The platform's variable-speed unit as a node (AUVarispeed): rate 0.25 … 4 (1), held at its ends.
#include "platform/avfoundation/AVAudioUnitEffect.hpp"

class AVAudioUnitVarispeed : public AVAudioUnitEffect {
public:
    AVAudioUnitVarispeed();
    std::string description() const override { return describe("AVAudioUnitVarispeed"); }

    float rate() const;
    void setRate(float rate);
};
