/*
 * Wraps an AUReverb as an effect node, with the mix held in unit parameter 0.
 */
#include "platform/avfoundation/AVAudioUnitReverb.hpp"


AVAudioUnitReverb::AVAudioUnitReverb()
    : AVAudioUnitEffect(AudioComponentDescription{kAudioUnitType_Effect, AUReverb::kSubType, kAudioUnitManufacturer_Apple, 0, 0}) {}

float AVAudioUnitReverb::wetDryMix() const { return parameterValue(0); }

void AVAudioUnitReverb::setWetDryMix(float percent) { setParameterValue(0, percent); }

// The cast is unchecked and relies on the constructor's description having instantiated an
// AUReverb.
void AVAudioUnitReverb::loadFactoryPreset(AVAudioUnitReverbPreset preset) {
    static_cast<AUReverb&>(*auAudioUnit()).loadFactoryPreset(preset);
}

AVAudioUnitReverbPreset AVAudioUnitReverb::preset() const { return static_cast<AUReverb&>(*auAudioUnit()).preset(); }
