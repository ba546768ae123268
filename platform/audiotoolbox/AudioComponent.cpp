#include "platform/audiotoolbox/AudioComponent.hpp"

#include <deque>
#include <mutex>

#include "platform/foundation/NSNotificationCenter.hpp"

struct AudioComponentRecord {
    AudioComponentDescription desc;
    std::string name;
    std::uint32_t version = 0;
    AudioComponentFactory factory;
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
bool sameIdentity(const AudioComponentDescription& a, const AudioComponentDescription& b) {
    return a.componentType == b.componentType && a.componentSubType == b.componentSubType &&
           a.componentManufacturer == b.componentManufacturer;
}
bool matches(const AudioComponentDescription& have, const AudioComponentDescription& want) {
    if (want.componentType && want.componentType != have.componentType) return false;
    if (want.componentSubType && want.componentSubType != have.componentSubType) return false;
    if (want.componentManufacturer && want.componentManufacturer != have.componentManufacturer) return false;
    return (have.componentFlags & want.componentFlagsMask) == (want.componentFlags & want.componentFlagsMask);
}
}  // namespace

AudioComponent AudioComponentRegister(const AudioComponentDescription& desc, const std::string& name,
                                      std::uint32_t version, AudioComponentFactory factory) {
    auto& r = registry();
    AudioComponent result = nullptr;
    bool changed = true;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto& rec : r.records) {
            if (sameIdentity(rec.desc, desc)) {
                changed = rec.name != name || rec.version != version || rec.desc != desc;
                rec.desc = desc;
                rec.name = name;
                rec.version = version;
                rec.factory = std::move(factory);
                result = &rec;
                break;
            }
        }
        if (!result) {
            r.records.push_back(AudioComponentRecord{desc, name, version, std::move(factory)});
            result = &r.records.back();
        }
    }
    if (changed) NSNotificationCenter::defaultCenter().post(kAudioComponentRegistrationsChangedNotification);
    return result;
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* desc) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.records.begin();
    if (inComponent) {
        while (it != r.records.end() && &*it != inComponent) ++it;
        if (it != r.records.end()) ++it;
    }
    for (; it != r.records.end(); ++it)
        if (!desc || matches(it->desc, *desc)) return &*it;
    return nullptr;
}

std::uint32_t AudioComponentCount(const AudioComponentDescription* desc) {
    std::uint32_t n = 0;
    for (AudioComponent c = AudioComponentFindNext(nullptr, desc); c; c = AudioComponentFindNext(c, desc)) ++n;
    return n;
}

OSStatus AudioComponentGetDescription(AudioComponent c, AudioComponentDescription* out) {
    if (!c || !out) return kAudio_ParamError;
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
    return c->factory;
}
