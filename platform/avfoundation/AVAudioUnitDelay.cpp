#include "platform/avfoundation/AVAudioUnitDelay.hpp"

#include "platform/audiotoolbox/AUDelay.hpp"

AVAudioUnitDelay::AVAudioUnitDelay()
    : AVAudioUnitEffect(AudioComponentDescription{kAudioUnitType_Effect, AUDelay::kSubType, kAudioUnitManufacturer_Apple, 0, 0}) {}
