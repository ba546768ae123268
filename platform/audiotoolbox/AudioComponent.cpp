/*
 * Keeps the process-wide list of audio components and answers searches over it. A handle is the
 * address of a record, so records are updated in place or marked absent but never erased. One
 * mutex guards the list and the record contents; the getters copy data out under it. Registration
 * posts its notification, and a search starts its plug-in scan, while the mutex is not held.
 */
#include "platform/audiotoolbox/AudioComponent.hpp"

#include <deque>
#include <mutex>

#include "platform/audiotoolbox/LV2Plugins.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"

struct AudioComponentRecord {
    AudioComponentDescription desc;
    std::string name;
    std::uint32_t version = 0;
    AudioComponentFactory factory;
    bool present = true;  // false once its LV2 plug-in left the system; the record itself stays
};

namespace {
struct Registry {
    std::mutex mutex;
    std::deque<AudioComponentRecord> records;  // a deque keeps addresses stable
};
Registry& registry() {
    static Registry r;
    return r;
}
// Flags are left out, so registering the same three codes with other flags updates the existing
// record.
bool sameIdentity(const AudioComponentDescription& a, const AudioComponentDescription& b) {
    return a.componentType == b.componentType && a.componentSubType == b.componentSubType &&
           a.componentManufacturer == b.componentManufacturer;
}
bool matches(const AudioComponentDescription& have, const AudioComponentDescription& want) {
    if (want.componentType && want.componentType != have.componentType) return false;
    if (want.componentSubType && want.componentSubType != have.componentSubType) return false;
    if (want.componentManufacturer && want.componentManufacturer != have.componentManufacturer) return false;
    // Only bits in the mask count. With mask 1 and flags 0, components that have bit 1 set are
    // skipped; with mask 0 the flags never matter, so an unsearchable component is found too.
    return (have.componentFlags & want.componentFlagsMask) == (want.componentFlags & want.componentFlagsMask);
}
}  // namespace

// The caller must pass a valid `changed`. Factories cannot be compared, so a registration that
// replaces nothing but the factory takes effect yet reports no change.
AudioComponent AudioComponentRegisterQuietly(const AudioComponentDescription& desc, const std::string& name,
                                             std::uint32_t version, AudioComponentFactory factory, bool* changed) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& rec : r.records) {
        if (sameIdentity(rec.desc, desc)) {
            *changed = !rec.present || rec.name != name || rec.version != version || rec.desc != desc;
            rec.desc = desc;
            rec.name = name;
            rec.version = version;
            rec.factory = std::move(factory);
            rec.present = true;
            return &rec;
        }
    }
    *changed = true;
    r.records.push_back(AudioComponentRecord{desc, name, version, std::move(factory)});
    return &r.records.back();
}

// The record keeps its place in the list, so a search can still continue from a withdrawn handle.
// Registering the same identity again revives it under the same address.
bool AudioComponentWithdraw(AudioComponent component) {
    if (!component) return false;
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto* rec = const_cast<AudioComponentRecord*>(component);
    const bool was = rec->present;
    rec->present = false;
    rec->factory = nullptr;
    return was;
}

AudioComponent AudioComponentRegister(const AudioComponentDescription& desc, const std::string& name,
                                      std::uint32_t version, AudioComponentFactory factory) {
    bool changed = false;
    AudioComponent result = AudioComponentRegisterQuietly(desc, name, version, std::move(factory), &changed);
    // The mutex was released when the quiet registration returned, so an observer may call the
    // registry without deadlock.
    if (changed) NSNotificationCenter::defaultCenter().post(kAudioComponentRegistrationsChangedNotification);
    return result;
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* desc) {
    // The system's LV2 plug-ins join the registry on the first search that could find one.
    if (!desc || desc->componentManufacturer == 0 || desc->componentManufacturer == kAudioUnitManufacturer_LV2)
        LV2PluginsScanOnce();
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.records.begin();
    // A handle that is not in the list runs to the end, and the search returns null.
    if (inComponent) {
        while (it != r.records.end() && &*it != inComponent) ++it;
        if (it != r.records.end()) ++it;
    }
    for (; it != r.records.end(); ++it)
        if (it->present && (!desc || matches(it->desc, *desc))) return &*it;
    return nullptr;
}

// Each step locks anew and walks from the start, so the cost grows with the square of the list,
// and a registration made meanwhile can alter the result.
std::uint32_t AudioComponentCount(const AudioComponentDescription* desc) {
    std::uint32_t n = 0;
    for (AudioComponent c = AudioComponentFindNext(nullptr, desc); c; c = AudioComponentFindNext(c, desc)) ++n;
    return n;
}

OSStatus AudioComponentGetDescription(AudioComponent c, AudioComponentDescription* out) {
    if (!c || !out) return kAudio_ParamError;
    // Registering again can rewrite the record at any time, so even this read needs the lock.
    std::lock_guard<std::mutex> lock(registry().mutex);
    *out = c->desc;
    return noErr;
}

OSStatus AudioComponentCopyName(AudioComponent c, std::string* out) {
    if (!c || !out) return kAudio_ParamError;
    std::lock_guard<std::mutex> lock(registry().mutex);
    *out = c->name;
    return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent c, std::uint32_t* out) {
    if (!c || !out) return kAudio_ParamError;
    std::lock_guard<std::mutex> lock(registry().mutex);
    *out = c->version;
    return noErr;
}

AudioComponentFactory AudioComponentGetFactory(AudioComponent c) {
    if (!c) return {};
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Returning a copy lets the caller run the factory without the lock, and a later withdrawal
    // cannot destroy it mid-call. A withdrawn component yields an empty one.
    return c->factory;
}
