#pragma once
// An AVAudioUnit whose unit is of the generator type.
#include "platform/avfoundation/AVAudioUnit.hpp"

class AVAudioUnitGenerator : public AVAudioUnit {
public:
    using AVAudioUnit::AVAudioUnit;
    std::string description() const override { return describe("AVAudioUnitGenerator"); }
};
