/*
 * Takes a snapshot of a CoreMIDI endpoint's properties and gives it equality, hashing and a JSON
 * form. Equality and hash cover the same fields and leave out midiEndpointRef, so two snapshots
 * that differ only in that reference count as the same endpoint. The JSON form does include the
 * reference. The hub's two listing methods at the end build one snapshot per destination or
 * source.
 */
#include "brindle/midi/EndpointInfo.hpp"

#include <functional>
#include <nlohmann/json.hpp>

#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/MIDIObjectProperties.hpp"

// Leaves midiPortRef unset, as an endpoint alone doesn't tell which port is connected to it.
EndpointInfo EndpointInfo::of(MIDIEndpointRef endpoint) {
    EndpointInfo info;
    info.name = midiStringProperty(endpoint, kMIDIPropertyName);
    info.displayName = midiStringProperty(endpoint, kMIDIPropertyDisplayName);
    info.model = midiStringProperty(endpoint, kMIDIPropertyModel);
    info.manufacturer = midiStringProperty(endpoint, kMIDIPropertyManufacturer);
    info.image = midiStringProperty(endpoint, kMIDIPropertyImage);
    info.driverOwner = midiStringProperty(endpoint, kMIDIPropertyDriverOwner);
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    info.midiUniqueID = ::midiUniqueID(endpoint);
    info.midiEndpointRef = endpoint;
    return info;
}

namespace {
// Mixes one value into the running hash. The result depends on the order of calls, so swapping two
// field values, such as name and model, normally changes the hash.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

// Returns references into info, so the tuple must not outlive it. A field added here belongs in
// hashValue only if equal infos still get equal hashes; a field removed here has to leave
// hashValue too.
auto comparedFields(const EndpointInfo& info) {
    return std::tie(info.name, info.displayName, info.model, info.manufacturer, info.image, info.driverOwner,
                    info.midiUniqueID, info.midiPortRef);
}
}  // namespace

std::size_t EndpointInfo::hashValue() const {
    std::size_t seed = 0;
    for (const std::string* text : {&name, &displayName, &model, &manufacturer, &image, &driverOwner}) {
        combine(seed, std::hash<std::string>{}(*text));
    }
    combine(seed, std::hash<MIDIUniqueID>{}(midiUniqueID));
    // Mixes in whether a port is set before its value, which keeps an unset port apart from a port
    // numbered 0.
    combine(seed, midiPortRef ? 1 : 0);
    if (midiPortRef) combine(seed, std::hash<MIDIPortRef>{}(*midiPortRef));
    return seed;
}

bool EndpointInfo::operator==(const EndpointInfo& other) const { return comparedFields(*this) == comparedFields(other); }

void to_json(nlohmann::json& json, const EndpointInfo& info) {
    json = nlohmann::json{{"name", info.name},
                          {"displayName", info.displayName},
                          {"model", info.model},
                          {"manufacturer", info.manufacturer},
                          {"image", info.image},
                          {"driverOwner", info.driverOwner},
                          {"midiUniqueID", info.midiUniqueID},
                          {"midiEndpointRef", info.midiEndpointRef}};
    // The key is left out when no port is set, and from_json reads a missing key back as unset.
    if (info.midiPortRef) json["midiPortRef"] = *info.midiPortRef;
}

// Every key but midiPortRef is required: at() throws when one is missing, and get_to throws on an
// unsuitable type. Fields read before the exception keep their new values.
void from_json(const nlohmann::json& json, EndpointInfo& info) {
    json.at("name").get_to(info.name);
    json.at("displayName").get_to(info.displayName);
    json.at("model").get_to(info.model);
    json.at("manufacturer").get_to(info.manufacturer);
    json.at("image").get_to(info.image);
    json.at("driverOwner").get_to(info.driverOwner);
    json.at("midiUniqueID").get_to(info.midiUniqueID);
    json.at("midiEndpointRef").get_to(info.midiEndpointRef);
    // Clears a port left over from earlier use of the same object, since the key may be absent.
    info.midiPortRef.reset();
    if (auto it = json.find("midiPortRef"); it != json.end() && !it->is_null()) info.midiPortRef = it->get<MIDIPortRef>();
}

// Follows the same index order as destinationUIDs and destinationNames.
std::vector<EndpointInfo> BRMIDI::destinationInfos() const {
    std::vector<EndpointInfo> infos;
    for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i) infos.push_back(EndpointInfo::of(MIDIGetDestination(i)));
    return infos;
}

// Reads CoreMIDI sources, because what a source sends out is input to the hub.
std::vector<EndpointInfo> BRMIDI::inputInfos() const {
    std::vector<EndpointInfo> infos;
    for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) infos.push_back(EndpointInfo::of(MIDIGetSource(i)));
    return infos;
}
