#pragma once
// The data of every kernel-backed node, in one table: class name, subtype, kernel factory,
// parameters (identifier, display name, address, range, unit, default, flags), ramp-duration
// address and the initialiser's name for the log. The nodes and their units are built from it.
// A parameter's range is at once the unit's minimum and maximum (narrowed to float) and the
// node's class-level range; its default is the unit's initial value, the node's class-level
// default and the initialiser's default.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/internals/BRHelpers.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"
#include "platform/audiotoolbox/AudioComponent.hpp"

// Readable, writable and rampable.
inline constexpr AudioUnitParameterOptions BRRampableParameterFlags = 0xC2000000;
// Readable and writable only.
inline constexpr AudioUnitParameterOptions BRPlainParameterFlags = 0xC0000000;

struct BRNodeParameterSpec {
    std::string identifier;
    std::string displayName;
    AUParameterAddress address = 0;
    double lowerBound = 0;
    double upperBound = 0;
    AudioUnitParameterUnit unit = AudioUnitParameterUnit::Generic;
    double defaultValue = 0;
    AudioUnitParameterOptions flags = BRRampableParameterFlags;

    ClosedRange<double> range() const { return {lowerBound, upperBound}; }
};

struct BRKernelNodeInfo {
    std::string name;     // the node is "BR" + name, its unit "BR" + name + "AudioUnit"
    std::string subtype;  // four characters
    BRDSPBase* (*factory)(int channelCount, double sampleRate) = nullptr;
    std::vector<BRNodeParameterSpec> parameters;  // in address order
    std::optional<AUParameterAddress> rampDurationAddress;
    std::string initializerName;  // as log lines name it
    std::string componentType = "aufx";  // "augn" for the generators, "aumu" for the shaker

    std::string className() const { return "BR" + name; }
    // "Local BR" + name.
    std::string registrationName() const { return "Local BR" + name; }
    // The component type, the subtype, "Brnd", flags 2, mask 0.
    AudioComponentDescription componentDescription() const;
    // The parameter of that identifier, or null.
    const BRNodeParameterSpec* parameter(std::string_view identifier) const;
    std::size_t indexOf(std::string_view identifier) const;

    // Every kernel-backed effect and filter node, in the order of the table.
    static std::span<const BRKernelNodeInfo> all();
    // Every kernel-backed single-voice generator ("augn"), in the order of their table.
    static std::span<const BRKernelNodeInfo> generators();
    // The entry of a name ("Phaser", "Oscillator") in either table; a name that is in neither
    // stops the program.
    static const BRKernelNodeInfo& named(std::string_view name);
};
