#pragma once
// An AVAudioUnit whose unit is of the effect type.
#include "platform/avfoundation/AVAudioUnit.hpp"

class AVAudioUnitEffect : public AVAudioUnit {
public:
    using AVAudioUnit::AVAudioUnit;
    std::string description() const override { return describe("AVAudioUnitEffect"); }
};
