/*
 * Builds the descriptions that identify audio units and creates units from them. The framework's
 * own kinds go through make, which fills in the shared manufacturer and flag, while appleEffect
 * sets its fields itself. BRInstantiate reports through its callback, with either an attached unit
 * or an error.
 */
#include "brindle/internals/BRComponent.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"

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

void BRInstantiate(const AudioComponentDescription& description, const BRInstantiationCallback& callback) {
    AVAudioUnit::instantiate(description, 0, [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError> error) {
        if (!unit) {
            // Fills in an error when the platform gives none, so a null unit comes with a reason
            // and the log line below has something to describe.
            if (!error) error = NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
            BRLog("Error instantiating audio unit:", error->description());
            if (callback) callback(nullptr, std::move(error));
            return;
        }
        // Attaching comes first, so the callback can connect the unit straight away.
        BRManager::engine()->attach(unit);
        if (callback) callback(std::move(unit), std::nullopt);
    });
}
