/*
 * Builds the audio-unit parameter from the base parameter's key, name, address and range, with
 * unit Indexed for a sound number and Generic otherwise, then gives it its initial value.
 */
#include "tessaline/audio/InstrumentParameter.hpp"

#include "brindle/internals/AUParameterExt.hpp"

InstrumentParameter::InstrumentParameter(BaseParameter base, float initialValue) : baseParameter(base) {
    // The default member initializers have run by now, so `fullKey()` already finds its prefix.
    makeParameter(initialValue);
}

void InstrumentParameter::makeParameter(float initialValue) {
    const bool sound = baseParameter.isSoundNumber();
    param = AUParameterExt::parameterWithIdentifier(
        fullKey(), baseParameter.displayName(), static_cast<AUParameterAddress>(baseParameter.rawValue()),
        baseParameter.minimumValue(), baseParameter.maximumValue(),
        sound ? AudioUnitParameterUnit::Indexed : AudioUnitParameterUnit::Generic,
        AudioUnitParameterOptionsDefault);
    param->setValue(initialValue);
}
