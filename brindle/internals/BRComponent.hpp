#pragma once
// Component descriptions of the framework's audio units (manufacturer "Brnd", sandbox-safe flag
// 2, mask 0) and their registration in the process.
#include <string>
#include <string_view>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/audiotoolbox/AUAudioUnit.hpp"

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
