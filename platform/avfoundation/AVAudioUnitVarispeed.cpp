/*
 * Sets up the effect node for AUVarispeed's component subtype; rate is read and written as the
 * base class's parameter 0.
 */
#include "platform/avfoundation/AVAudioUnitVarispeed.hpp"

#include "platform/audiotoolbox/AUVarispeed.hpp"

AVAudioUnitVarispeed::AVAudioUnitVarispeed()
    : AVAudioUnitEffect(AudioComponentDescription{kAudioUnitType_Effect, AUVarispeed::kSubType, kAudioUnitManufacturer_Apple, 0, 0}) {}

float AVAudioUnitVarispeed::rate() const { return parameterValue(0); }

void AVAudioUnitVarispeed::setRate(float v) { setParameterValue(0, v); }
