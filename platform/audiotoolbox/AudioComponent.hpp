#pragma once
// Audio components: the description a unit is registered and found under, and the in-process
// registry. Registering again under the same type, subtype and manufacturer replaces the earlier
// registration (the last one wins); a search matches every field that is not 0 in the
// description asked for, and the flags under its mask.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"

using OSType = std::uint32_t;

constexpr OSType kAudioUnitType_Output = 0x61756F75;          // 'auou'
constexpr OSType kAudioUnitType_MusicDevice = 0x61756D75;     // 'aumu'
constexpr OSType kAudioUnitType_MusicEffect = 0x61756D66;     // 'aumf'
constexpr OSType kAudioUnitType_FormatConverter = 0x61756663; // 'aufc'
constexpr OSType kAudioUnitType_Effect = 0x61756678;          // 'aufx'
constexpr OSType kAudioUnitType_Mixer = 0x61756D78;           // 'aumx'
constexpr OSType kAudioUnitType_Panner = 0x6175706E;          // 'aupn'
constexpr OSType kAudioUnitType_Generator = 0x6175676E;       // 'augn'
constexpr OSType kAudioUnitType_OfflineEffect = 0x61756F6C;   // 'auol'
constexpr OSType kAudioUnitType_MIDIProcessor = 0x61756D69;   // 'aumi'
constexpr OSType kAudioUnitManufacturer_Apple = 0x6170706C;   // 'appl'
// Every LV2 plug-in of the system is registered under this manufacturer (see LV2Plugins.hpp).
constexpr OSType kAudioUnitManufacturer_LV2 = 0x4C563220;     // 'LV2 '

constexpr std::uint32_t kAudioComponentFlag_Unsearchable = 1;
constexpr std::uint32_t kAudioComponentFlag_SandboxSafe = 2;
constexpr std::uint32_t kAudioComponentFlag_IsV3AudioUnit = 4;
constexpr std::uint32_t kAudioComponentFlag_RequiresAsyncInstantiation = 8;

constexpr OSStatus kAudioComponentErr_DuplicateDescription = -66752;
constexpr OSStatus kAudioComponentErr_UnsupportedType = -66751;

using AudioComponentInstantiationOptions = std::uint32_t;
constexpr AudioComponentInstantiationOptions kAudioComponentInstantiation_LoadOutOfProcess = 1;
constexpr AudioComponentInstantiationOptions kAudioComponentInstantiation_LoadInProcess = 2;

inline const std::string kAudioComponentRegistrationsChangedNotification =
    "AudioComponentRegistrationsChangedNotification";
// Posted with the unit as sender when a hosted unit can no longer run; it renders silence after.
// The user info holds the unit (std::shared_ptr<AUAudioUnit>) under the key below.
inline const std::string kAudioComponentInstanceInvalidationNotification =
    "AudioComponentInstanceInvalidationNotification";
inline const std::string kAudioComponentInstanceInvalidationUnitKey = "AUAudioUnit";

struct AudioComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;
    friend bool operator==(const AudioComponentDescription&, const AudioComponentDescription&) = default;
};

class AUAudioUnit;
struct AudioComponentRecord;
using AudioComponent = const AudioComponentRecord*;
using AudioComponentFactory = std::function<std::shared_ptr<AUAudioUnit>(const AudioComponentDescription&,
                                                                         AudioComponentInstantiationOptions)>;

// The registry. Registration records live for the process, so a handle never dangles.
AudioComponent AudioComponentRegister(const AudioComponentDescription& desc, const std::string& name,
                                      std::uint32_t version, AudioComponentFactory factory);
// The next registered component after `inComponent` (null: from the start) matching `desc`
// (null: every component).
AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* desc);
std::uint32_t AudioComponentCount(const AudioComponentDescription* desc);
OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription* outDesc);
OSStatus AudioComponentCopyName(AudioComponent component, std::string* outName);
OSStatus AudioComponentGetVersion(AudioComponent component, std::uint32_t* outVersion);
// Registration without the change notification; `changed` tells whether anything differs.
AudioComponent AudioComponentRegisterQuietly(const AudioComponentDescription& desc, const std::string& name,
                                             std::uint32_t version, AudioComponentFactory factory, bool* changed);
// Takes a component out of searches (the handle stays valid); false when it was out already.
bool AudioComponentWithdraw(AudioComponent component);
// The factory registered for the component (empty for an unknown handle).
AudioComponentFactory AudioComponentGetFactory(AudioComponent component);
