#pragma once
// What a settings screen shows of one endpoint, with a keyed (JSON) form.
// Two infos are equal when every field but the endpoint reference is equal, and equal infos hash
// alike.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/coremidi/CoreMIDI.hpp"

struct EndpointInfo {
    std::string name;
    std::string displayName;
    std::string model;
    std::string manufacturer;
    std::string image;
    std::string driverOwner;
    MIDIUniqueID midiUniqueID = 0;
    MIDIEndpointRef midiEndpointRef = 0;
    std::optional<MIDIPortRef> midiPortRef;

    // The properties of an endpoint; what cannot be read is empty or 0.
    static EndpointInfo of(MIDIEndpointRef endpoint);

    std::size_t hashValue() const;
    bool operator==(const EndpointInfo& other) const;
};

template <>
struct std::hash<EndpointInfo> {
    std::size_t operator()(const EndpointInfo& info) const { return info.hashValue(); }
};

// Writes "midiPortRef" only when present; reading fails (nlohmann::json::exception) when any
// other key is missing.
void to_json(nlohmann::json& json, const EndpointInfo& info);
void from_json(const nlohmann::json& json, EndpointInfo& info);
