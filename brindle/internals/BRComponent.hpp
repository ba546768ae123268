#pragma once
// Component descriptions of the framework's audio units (manufacturer "Brnd", sandbox-safe flag
// 2, mask 0) and their registration in the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

inline constexpr OSType BRComponentManufacturer = fourCC("Brnd");
inline constexpr std::uint32_t BRComponentVersion = 0xFFFFFFFF;

struct BRComponentDescription {
    static AudioComponentDescription effect(std::string_view subType);
    static AudioComponentDescription effect(OSType subType);
    static AudioComponentDescription generator(std::string_view subType);
    static AudioComponentDescription instrument(std::string_view subType);
    static AudioComponentDescription mixer(std::string_view subType);
    static AudioComponentDescription make(OSType type, OSType subType);
    // The platform's own effects: manufacturer "appl", flags 0.
    static AudioComponentDescription appleEffect(OSType subType);
};

// A node type that owns a registered audio unit names its unit class `BRAudioUnitType`, its
// `ComponentDescription()` and its `typeName`; `registerComponent()` registers the unit class as
// "Local " + typeName, version 0xFFFFFFFF. Nodes call it before they create their unit.
template <class Node>
struct BRComponent {
    static void registerComponent() {
        AUAudioUnit::registerSubclass<typename Node::BRAudioUnitType>(
            Node::ComponentDescription(), "Local " + std::string(Node::typeName), BRComponentVersion);
    }
};

// Creates a unit for the description with no options. A unit is attached to the shared engine and
// then handed to the callback; a failure is logged and handed to the callback with a null unit.
// In-process units arrive before this returns.
using BRInstantiationCallback = std::function<void(std::shared_ptr<AVAudioUnit>, std::optional<NSError>)>;
void BRInstantiate(const AudioComponentDescription& description, const BRInstantiationCallback& callback);
