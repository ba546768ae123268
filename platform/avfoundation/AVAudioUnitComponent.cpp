#include "platform/avfoundation/AVAudioUnitComponent.hpp"

const std::string& AVAudioUnitTypeName(OSType type) {
    static const std::string none;
    switch (type) {
        case kAudioUnitType_Output: return AVAudioUnitTypeOutput;
        case kAudioUnitType_MusicDevice: return AVAudioUnitTypeMusicDevice;
        case kAudioUnitType_MusicEffect: return AVAudioUnitTypeMusicEffect;
        case kAudioUnitType_FormatConverter: return AVAudioUnitTypeFormatConverter;
        case kAudioUnitType_Effect: return AVAudioUnitTypeEffect;
        case kAudioUnitType_Mixer: return AVAudioUnitTypeMixer;
        case kAudioUnitType_Panner: return AVAudioUnitTypePanner;
        case kAudioUnitType_Generator: return AVAudioUnitTypeGenerator;
        case kAudioUnitType_OfflineEffect: return AVAudioUnitTypeOfflineEffect;
        case kAudioUnitType_MIDIProcessor: return AVAudioUnitTypeMIDIProcessor;
        default: return none;
    }
}

AVAudioUnitComponent::AVAudioUnitComponent(AudioComponent component) : component_(component) {
    AudioComponentGetDescription(component, &description_);
    std::string full;
    AudioComponentCopyName(component, &full);
    const auto colon = full.find(": ");
    name_ = colon == std::string::npos ? full : full.substr(colon + 2);
    if (colon != std::string::npos) manufacturerName_ = full.substr(0, colon);
}

AVAudioUnitComponentManager& AVAudioUnitComponentManager::sharedAudioUnitComponentManager() {
    static AVAudioUnitComponentManager manager;
    return manager;
}

std::vector<std::shared_ptr<AVAudioUnitComponent>> AVAudioUnitComponentManager::componentsMatchingPredicate(
    const NSPredicate& predicate) const {
    std::vector<std::shared_ptr<AVAudioUnitComponent>> found;
    for (AudioComponent c = AudioComponentFindNext(nullptr, nullptr); c; c = AudioComponentFindNext(c, nullptr)) {
        auto component = std::make_shared<AVAudioUnitComponent>(c);
        const bool match = predicate.evaluateWithObject([&](const std::string& key) -> std::optional<std::string> {
            if (key == "name") return component->name();
            if (key == "typeName") return component->typeName();
            if (key == "manufacturerName") return component->manufacturerName();
            return std::nullopt;
        });
        if (match) found.push_back(std::move(component));
    }
    return found;
}
