/*
 * Sets up the effect node for the component with AUTimePitch's subtype and maps its properties to
 * the base class's numbered parameters: 0 is rate, 1 pitch, 2 overlap. Getter and setter must
 * share an index.
 */
#include "platform/avfoundation/AVAudioUnitTimePitch.hpp"

#include "platform/audiotoolbox/AUTimePitch.hpp"


AVAudioUnitTimePitch::AVAudioUnitTimePitch()
    : AVAudioUnitEffect(AudioComponentDescription{kAudioUnitType_Effect, AUTimePitch::kSubType, kAudioUnitManufacturer_Apple, 0, 0}) {}

float AVAudioUnitTimePitch::rate() const { return parameterValue(0); }
void AVAudioUnitTimePitch::setRate(float v) { setParameterValue(0, v); }
float AVAudioUnitTimePitch::pitch() const { return parameterValue(1); }
void AVAudioUnitTimePitch::setPitch(float v) { setParameterValue(1, v); }
float AVAudioUnitTimePitch::overlap() const { return parameterValue(2); }
void AVAudioUnitTimePitch::setOverlap(float v) { setParameterValue(2, v); }
