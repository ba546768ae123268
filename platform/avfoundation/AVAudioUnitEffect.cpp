#include "platform/avfoundation/AVAudioUnitEffect.hpp"

#include "platform/audiotoolbox/AUBuiltInEffect.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/foundation/NSException.hpp"

std::shared_ptr<AUAudioUnit> AVAudioUnitEffect::instantiateUnit(const AudioComponentDescription& desc) {
    AUBuiltInEffect::registerAll();
    std::shared_ptr<AUAudioUnit> unit;
    AUAudioUnit::instantiateWithComponentDescription(desc, 0, [&](std::shared_ptr<AUAudioUnit> u, std::optional<NSError>) {
        unit = std::move(u);
    });
    if (!unit) NSException::raise(NSInvalidArgumentException, "no audio unit is registered under the description");
    return unit;
}

AVAudioUnitEffect::AVAudioUnitEffect(const AudioComponentDescription& desc) : AVAudioUnit(instantiateUnit(desc)) {}

float AVAudioUnitEffect::parameterValue(AudioUnitParameterID id) const {
    AudioUnitParameterValue v = 0;
    AudioUnitGetParameter(audioUnit(), id, kAudioUnitScope_Global, 0, &v);
    return v;
}

void AVAudioUnitEffect::setParameterValue(AudioUnitParameterID id, float value) {
    AudioUnitSetParameter(audioUnit(), id, kAudioUnitScope_Global, 0, value, 0);
}
