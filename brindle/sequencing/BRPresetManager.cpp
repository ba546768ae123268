/*
 * Builds sampler presets as JSON dictionaries and moves them to and from a sampler unit. A preset
 * starts as a copy of a skeleton parsed from property-list text; the distinct sample files are
 * then numbered and entered as file references, and each zone is pointed at its file by that
 * number. The finished dictionary goes to the unit as its class-info property and is read back the
 * same way. The lookups in aupreset serve both the builder and callers, and pass null along where
 * an entry is missing instead of creating it.
 */
#include "brindle/sequencing/BRPresetManager.hpp"

#include <map>
#include <set>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/PropertyListSerialization.hpp"

namespace {
// The number appears twice in a preset: in the key "Sample:<number>" of the file references and as
// "waveform" in a zone. That match ties a zone to its file, so both must come from the same count.
constexpr std::int64_t kFirstWaveform = 268435457;  // 0x10000001
// The skeleton's layer already carries this value, so a preset that is not one-shot needs the key
// taken out.
constexpr std::int64_t kIgnoresNoteOff = 11;

// The code below relies on parts of this text: "file-references", and under "Instrument" a first
// entry of "Layers" with "Zones". presetWithZones follows them without a null check, so removing
// one would crash it. The text starts right after the opening parenthesis because an XML
// declaration must come first in its document.
const char* const kSkeleton = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>AU version</key><real>1</real>
	<key>Instrument</key>
	<dict>
		<key>Layers</key>
		<array>
			<dict>
				<key>trigger mode</key><integer>11</integer>
				<key>Amplifier</key><dict><key>ID</key><integer>0</integer><key>enabled</key><true/></dict>
				<key>Connections</key>
				<array>
					<dict><key>ID</key><integer>0</integer><key>control</key><integer>0</integer><key>destination</key><integer>816840704</integer><key>enabled</key><true/><key>inverse</key><false/><key>scale</key><real>12800</real><key>source</key><integer>300</integer><key>transform</key><integer>1</integer></dict>
					<dict><key>ID</key><integer>1</integer><key>control</key><integer>0</integer><key>destination</key><integer>1343225856</integer><key>enabled</key><true/><key>inverse</key><true/><key>scale</key><real>-96</real><key>source</key><integer>301</integer><key>transform</key><integer>2</integer></dict>
					<dict><key>ID</key><integer>2</integer><key>control</key><integer>0</integer><key>destination</key><integer>1343225856</integer><key>enabled</key><true/><key>inverse</key><true/><key>scale</key><real>-96</real><key>source</key><integer>7</integer><key>transform</key><integer>2</integer></dict>
					<dict><key>ID</key><integer>3</integer><key>control</key><integer>0</integer><key>destination</key><integer>1343225856</integer><key>enabled</key><true/><key>inverse</key><true/><key>scale</key><real>-96</real><key>source</key><integer>11</integer><key>transform</key><integer>2</integer></dict>
					<dict><key>ID</key><integer>4</integer><key>control</key><integer>0</integer><key>destination</key><integer>1344274432</integer><key>enabled</key><true/><key>inverse</key><false/><key>max value</key><real>0.5080000162124634</real><key>min value</key><real>-0.5080000162124634</real><key>source</key><integer>10</integer><key>transform</key><integer>1</integer></dict>
					<dict><key>ID</key><integer>7</integer><key>control</key><integer>241</integer><key>destination</key><integer>816840704</integer><key>enabled</key><true/><key>inverse</key><false/><key>max value</key><real>12800</real><key>min value</key><real>-12800</real><key>source</key><integer>224</integer><key>transform</key><integer>1</integer></dict>
					<dict><key>ID</key><integer>8</integer><key>control</key><integer>0</integer><key>destination</key><integer>816840704</integer><key>enabled</key><true/><key>inverse</key><false/><key>max value</key><real>100</real><key>min value</key><real>-100</real><key>source</key><integer>242</integer><key>transform</key><integer>1</integer></dict>
					<dict><key>ID</key><integer>6</integer><key>control</key><integer>1</integer><key>destination</key><integer>816840704</integer><key>enabled</key><true/><key>inverse</key><false/><key>max value</key><real>50</real><key>min value</key><real>-50</real><key>source</key><integer>268435456</integer><key>transform</key><integer>1</integer></dict>
					<dict><key>ID</key><integer>5</integer><key>control</key><integer>0</integer><key>destination</key><integer>1343225856</integer><key>enabled</key><true/><key>inverse</key><true/><key>scale</key><real>-96</real><key>source</key><integer>536870912</integer><key>transform</key><integer>1</integer></dict>
				</array>
				<key>Envelopes</key>
				<array>
					<dict>
						<key>ID</key><integer>0</integer>
						<key>Stages</key>
						<array>
							<dict><key>curve</key><integer>20</integer><key>stage</key><integer>0</integer><key>time</key><real>0</real></dict>
							<dict><key>curve</key><integer>22</integer><key>stage</key><integer>1</integer><key>time</key><real>0</real></dict>
							<dict><key>curve</key><integer>20</integer><key>stage</key><integer>2</integer><key>time</key><real>0</real></dict>
							<dict><key>curve</key><integer>20</integer><key>stage</key><integer>3</integer><key>time</key><real>0</real></dict>
							<dict><key>level</key><real>1</real><key>stage</key><integer>4</integer></dict>
							<dict><key>curve</key><integer>20</integer><key>stage</key><integer>5</integer><key>time</key><real>0</real></dict>
							<dict><key>curve</key><integer>20</integer><key>stage</key><integer>6</integer><key>time</key><real>0.004999999888241291</real></dict>
						</array>
						<key>enabled</key><true/>
					</dict>
				</array>
				<key>Filters</key><dict><key>ID</key><integer>0</integer><key>cutoff</key><real>20000</real><key>enabled</key><false/><key>resonance</key><real>0</real><key>type</key><integer>40</integer></dict>
				<key>ID</key><integer>0</integer>
				<key>LFOs</key><array><dict><key>ID</key><integer>0</integer><key>enabled</key><true/></dict></array>
				<key>Oscillator</key><dict><key>ID</key><integer>0</integer><key>enabled</key><true/></dict>
				<key>Zones</key><array/>
			</dict>
		</array>
		<key>name</key><string>Default Instrument</string>
	</dict>
	<key>coarse tune</key><integer>0</integer>
	<key>data</key><data>AAAAAAAAAAAAAAAEAAADhAAAAAAAAAOFAAAAAAAAA4YAAAAAAAADhwAAAAA=</data>
	<key>file-references</key><dict/>
	<key>fine tune</key><real>0</real>
	<key>gain</key><real>0</real>
	<key>manufacturer</key><integer>1634758764</integer>
	<key>name</key><string>Skeleton</string>
	<key>output</key><integer>0</integer>
	<key>pan</key><real>0</real>
	<key>subtype</key><integer>1935764848</integer>
	<key>type</key><integer>1635085685</integer>
	<key>version</key><integer>0</integer>
	<key>voice count</key><integer>64</integer>
</dict>
</plist>
)";

// Accepts a null dictionary so that lookups can be nested: if an outer key is missing, the inner
// call gets null and passes it on. The pointer found reaches into the dictionary itself, not into
// a copy.
const nlohmann::json* member(const nlohmann::json* dict, const char* key) {
    if (!dict || !dict->is_object()) return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &*it;
}

// Null when "Instrument" or "Layers" is missing, when "Layers" is not an array, and when it is
// empty, so index 0 is read only if it exists.
const nlohmann::json* firstLayer(const nlohmann::json& preset) {
    const nlohmann::json* all = member(member(&preset, "Instrument"), "Layers");
    return all && all->is_array() && !all->empty() ? &(*all)[0] : nullptr;
}

// The same lookups on a preset the caller may change.
nlohmann::json* mutableOf(const nlohmann::json* found) { return const_cast<nlohmann::json*>(found); }
}  // namespace

// Casting the const away is well defined because the preset comes in as non-const. Writing through
// the result changes the caller's preset, and the pointer lasts only as long as that entry does.
nlohmann::json* aupreset::fileReferences(nlohmann::json& preset) {
    return mutableOf(member(&preset, "file-references"));
}
nlohmann::json* aupreset::layers(nlohmann::json& preset) {
    return mutableOf(member(member(&preset, "Instrument"), "Layers"));
}
nlohmann::json* aupreset::zones(nlohmann::json& preset) { return mutableOf(member(firstLayer(preset), "Zones")); }

// The value is compared as a number, so 11 and 11.0 both match, while a string or a missing key
// gives false.
bool aupreset::oneShot(const nlohmann::json& preset) {
    const nlohmann::json* mode = member(firstLayer(preset), "trigger mode");
    return mode && mode->is_number() && *mode == kIgnoresNoteOff;
}

void aupreset::setOneShot(nlohmann::json& preset, bool oneShot) {
    nlohmann::json* layer = mutableOf(firstLayer(preset));
    // A preset without a proper first layer is left untouched. The type is checked because
    // operator[] with a key would turn a null value into an object and throws on other types.
    if (!layer || !layer->is_object()) return;
    if (oneShot) (*layer)["trigger mode"] = kIgnoresNoteOff;
    else layer->erase("trigger mode");
}

nlohmann::json BRPresetManager::mutableSkeleton() {
    // Parsed once for the life of the process; the fixed text always parses.
    static const nlohmann::json skeleton = PropertyListSerialization::propertyListWithData(kSkeleton);
    // Each caller gets its own copy, so filling in zones or references never reaches the shared
    // skeleton.
    nlohmann::json preset = skeleton;
    // Makes sure the entry is an empty object that sample references can be added to by key,
    // whatever the parser made of the empty dict.
    preset["file-references"] = nlohmann::json::object();
    return preset;
}

// The position in `paths` becomes the key, so order matters: the third path plays on key 2. A path
// given twice gets two zones, which then share one waveform number.
nlohmann::json BRPresetManager::presetWithFilePaths(const std::vector<std::string>& paths, bool oneShot) {
    std::vector<std::shared_ptr<BRPresetZone>> zones;
    for (std::size_t i = 0; i < paths.size(); ++i)
        zones.push_back(BRPresetZone::zoneWithFilePath(paths[i], static_cast<std::int32_t>(i)));
    return presetWithZones(zones, oneShot);
}

// Works in two passes, because zones can only be written once each file has its number. For
// "/b.wav", "/a.wav" the sorted paths give "/a.wav" 268435457 and "/b.wav" 268435458; the zones
// keep the list's order, so the first one carries 268435458.
nlohmann::json BRPresetManager::presetWithZones(const std::vector<std::shared_ptr<BRPresetZone>>& zones,
                                                bool oneShot) {
    nlohmann::json preset = mutableSkeleton();
    // The set drops repeated paths and sorts the rest, so the numbers depend on which files are
    // used and not on the order of the zones.
    std::set<std::string> paths;
    for (const auto& z : zones) paths.insert(z->filePath);
    std::map<std::string, std::int64_t> waveforms;
    std::int64_t next = kFirstWaveform;
    for (const auto& path : paths) {
        waveforms[path] = next;
        (*aupreset::fileReferences(preset))["Sample:" + std::to_string(next)] = path;
        ++next;
    }
    nlohmann::json& list = *aupreset::zones(preset);
    for (const auto& z : zones) {
        // Writes into the caller's zone objects, which keep these values afterwards; building
        // another preset from the same zones may renumber them. Both fields must be set before
        // asDictionary, which turns the zone into its entry.
        z->ID = 1;
        z->waveform = waveforms[z->filePath];
        list.push_back(z->asDictionary());
    }
    // As the skeleton is one-shot already, it is the false case that changes the preset here.
    aupreset::setOneShot(preset, oneShot);
    return preset;
}

// On success `error` is left as it was, so a value from an earlier call can still be in it; the
// return value is what tells the outcome.
bool BRPresetManager::setPreset(const nlohmann::json& preset, AudioUnit sampler, std::optional<NSError>* error) {
    // The property value is the dictionary object itself, passed by address rather than as
    // serialized bytes. The size is that of AUAudioUnitState, so the JSON type and that type have
    // to stay the same.
    const OSStatus status = AudioUnitSetProperty(sampler, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                                 &preset, sizeof(AUAudioUnitState));
    if (status == noErr) return true;
    if (error) *error = NSError(NSOSStatusErrorDomain, status, {{NSLocalizedDescriptionKey, std::string("Set sampler preset fail")}});
    else BRLog("Set sampler preset fail OSStatus " + std::to_string(status));
    return false;
}

// Any failing status, such as the one for a null unit, becomes nullopt; the status itself is not
// reported.
std::optional<nlohmann::json> BRPresetManager::samplerPreset(AudioUnit sampler) {
    AUAudioUnitState preset;
    UInt32 size = sizeof(AUAudioUnitState);
    if (AudioUnitGetProperty(sampler, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &preset, &size) != noErr)
        return std::nullopt;
    return preset;
}

void PresetLoading::setPreset(AVAudioUnitSampler& sampler, const nlohmann::json& preset) {
    std::optional<NSError> error;
    // Passing `error` keeps the call from logging, so a refusal is logged once, here. The
    // dereference holds because a false result with an error pointer always fills it.
    if (!BRPresetManager::setPreset(preset, sampler.audioUnit(), &error)) BRLog(error->description());
}

std::optional<nlohmann::json> PresetLoading::preset(const AVAudioUnitSampler& sampler) {
    return BRPresetManager::samplerPreset(sampler.audioUnit());
}
