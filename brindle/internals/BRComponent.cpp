#include "brindle/internals/BRComponent.hpp"

AudioComponentDescription BRComponentDescription::make(OSType type, OSType subType) {
    return {type, subType, BRComponentManufacturer, kAudioComponentFlag_SandboxSafe, 0};
}
AudioComponentDescription BRComponentDescription::effect(std::string_view subType) {
    return make(kAudioUnitType_Effect, fourCC(subType));
}
AudioComponentDescription BRComponentDescription::effect(OSType subType) { return make(kAudioUnitType_Effect, subType); }
AudioComponentDescription BRComponentDescription::generator(std::string_view subType) {
    return make(kAudioUnitType_Generator, fourCC(subType));
}
AudioComponentDescription BRComponentDescription::instrument(std::string_view subType) {
    return make(kAudioUnitType_MusicDevice, fourCC(subType));
}
AudioComponentDescription BRComponentDescription::mixer(std::string_view subType) {
    return make(kAudioUnitType_Mixer, fourCC(subType));
}
AudioComponentDescription BRComponentDescription::appleEffect(OSType subType) {
    return {kAudioUnitType_Effect, subType, kAudioUnitManufacturer_Apple, 0, 0};
}
