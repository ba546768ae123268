#include "tessaline/audio/InstrumentParameter.hpp"

#include "brindle/internals/AUParameterExt.hpp"

InstrumentParameter::InstrumentParameter(BaseParameter base, float initialValue) : baseParameter(base) {
    makeParameter(initialValue);
}

void InstrumentParameter::makeParameter(float initialValue) {
    const bool sound = baseParameter == BaseParameter::layer1Sound || baseParameter == BaseParameter::layer2Sound;
    param = AUParameterExt::parameterWithIdentifier(
        fullKey(), baseParameter.displayName(), static_cast<AUParameterAddress>(baseParameter.rawValue()), 0,
        sound ? 10000 : 1, sound ? AudioUnitParameterUnit::Indexed : AudioUnitParameterUnit::Generic,
        AudioUnitParameterOptionsDefault);
    param->setValue(initialValue);
}
