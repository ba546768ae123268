#pragma once
// The registered audio components as objects, and the shared manager that finds them by a
// predicate over their keys "name", "typeName" and "manufacturerName". The type names are
// decided here (AVAudioUnitType*); a type without one has the empty type name.
#include <memory>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AudioComponent.hpp"
#include "platform/foundation/NSPredicate.hpp"

inline const std::string AVAudioUnitTypeOutput = "Output";
inline const std::string AVAudioUnitTypeMusicDevice = "Music Device";
inline const std::string AVAudioUnitTypeMusicEffect = "Music Effect";
inline const std::string AVAudioUnitTypeFormatConverter = "Format Converter";
inline const std::string AVAudioUnitTypeEffect = "Effect";
inline const std::string AVAudioUnitTypeMixer = "Mixer";
inline const std::string AVAudioUnitTypePanner = "Panner";
inline const std::string AVAudioUnitTypeGenerator = "Generator";
inline const std::string AVAudioUnitTypeOfflineEffect = "Offline Effect";
inline const std::string AVAudioUnitTypeMIDIProcessor = "MIDI Processor";

// The type name of a component type ("" for a type not listed above).
const std::string& AVAudioUnitTypeName(OSType componentType);

class AVAudioUnitComponent {
public:
    explicit AVAudioUnitComponent(AudioComponent component);

    // The registered "Manufacturer: Name" splits into the two.
    const std::string& name() const { return name_; }
    const std::string& manufacturerName() const { return manufacturerName_; }
    const std::string& typeName() const { return AVAudioUnitTypeName(description_.componentType); }
    const AudioComponentDescription& audioComponentDescription() const { return description_; }
    AudioComponent audioComponent() const { return component_; }

private:
    AudioComponent component_;
    AudioComponentDescription description_;
    std::string name_, manufacturerName_;
};

class AVAudioUnitComponentManager {
public:
    static AVAudioUnitComponentManager& sharedAudioUnitComponentManager();
    // Every registered component the predicate accepts, in registration order.
    std::vector<std::shared_ptr<AVAudioUnitComponent>> componentsMatchingPredicate(const NSPredicate& predicate) const;
};
