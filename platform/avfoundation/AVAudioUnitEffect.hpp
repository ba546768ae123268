#pragma once
// An AVAudioUnit whose unit is of the effect type. Made from a description, it instantiates the
// registered unit (the platform's built-in units are registered first); a description nothing is
// registered under raises NSInvalidArgumentException.
#include "platform/avfoundation/AVAudioUnit.hpp"

class AVAudioUnitEffect : public AVAudioUnit {
public:
    using AVAudioUnit::AVAudioUnit;
    explicit AVAudioUnitEffect(const AudioComponentDescription& audioComponentDescription);
    std::string description() const override { return describe("AVAudioUnitEffect"); }

    bool bypass() const { return auAudioUnit()->shouldBypassEffect(); }
    void setBypass(bool bypass) { auAudioUnit()->setShouldBypassEffect(bypass); }

    // A global parameter of the unit (0 when it has none); setting goes through the unit's clamping.
    float parameterValue(AudioUnitParameterID id) const;
    void setParameterValue(AudioUnitParameterID id, float value);

    // The registered unit of a description (built-in units registered first).
    static std::shared_ptr<AUAudioUnit> instantiateUnit(const AudioComponentDescription& audioComponentDescription);
};
