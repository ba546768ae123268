#pragma once
// The platform's reverb (AVAudioUnitReverb) in the unit-mix shape: `dryWetMix` 0 … 1, sent in
// percent; factory presets load into the unit and leave the mix alone.
#include "brindle/effects/BRUnitMixEffect.hpp"
#include "platform/avfoundation/AVAudioUnitReverb.hpp"

class BRReverb : public BRUnitMixEffect {
public:
    static std::shared_ptr<BRReverb> create(const std::shared_ptr<BRNode>& input = nullptr, double dryWetMix = 0.5) {
        return std::make_shared<BRReverb>(input, dryWetMix);
    }

    double dryWetMix() const { return value(0); }
    void setDryWetMix(double v) { setValue(0, v); }
    void loadFactoryPreset(AVAudioUnitReverbPreset preset) { reverbAU()->loadFactoryPreset(preset); }
    std::shared_ptr<AVAudioUnitReverb> reverbAU() const { return std::static_pointer_cast<AVAudioUnitReverb>(au()); }

    BRReverb(const std::shared_ptr<BRNode>& input, double dryWetMix)
        : BRUnitMixEffect(std::make_shared<AVAudioUnitReverb>(), {{0, 0, 1, 100}}, {dryWetMix}, 0, 0.5, input) {}
};
