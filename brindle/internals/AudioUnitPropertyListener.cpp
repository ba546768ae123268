/*
 * Registers C++ callbacks with the C property-listener API and turns failed statuses into thrown
 * errors. The platform gets a fixed trampoline plus a raw pointer to the stored callback; a
 * process-wide, mutex-guarded table holds a shared reference for each registration, so the pointer
 * stays valid after the listener object is destroyed. Adding registers with the platform first and
 * then records; removing drops the record after the platform call has succeeded.
 */
#include "brindle/internals/AudioUnitPropertyListener.hpp"

#include <map>
#include <mutex>
#include <tuple>

#include "brindle/internals/BRLog.hpp"

namespace {

void callStoredCallback(void* userData, AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope,
                        AudioUnitElement) {
    (*static_cast<AudioUnitPropertyListener::Callback*>(userData))(unit, property);
}

// Keeps each registered callback alive until its registration is removed.
using RegistrationKey = std::tuple<AudioUnit, AudioUnitPropertyID, void*>;
struct Registrations {
    std::mutex mutex;
    // A multimap, since the same listener can be added twice to one unit and property; each add
    // then holds its own reference.
    std::multimap<RegistrationKey, std::shared_ptr<AudioUnitPropertyListener::Callback>> held;
};
Registrations& registrations() {
    static Registrations r;
    return r;
}

}  // namespace

void check(OSStatus status) {
    if (status != noErr) throw NSError(NSOSStatusErrorDomain, status);
}

AudioUnitPropertyListener::AudioUnitPropertyListener(Callback callback)
    : proc(&callStoredCallback), storage_(std::make_shared<Callback>(std::move(callback))) {
    // The callback sits on the heap and keeps its address when the listener is copied, so a copy
    // can remove what the original added.
    procInput = storage_.get();
}

AudioUnitPropertyInfo getPropertyInfo(AudioUnit unit, AudioUnitPropertyID propertyID) {
    AudioUnitPropertyInfo info;
    check(AudioUnitGetPropertyInfo(unit, propertyID, kAudioUnitScope_Global, 0, &info.dataSize, &info.writable));
    return info;
}

void addListener(AudioUnit unit, const AudioUnitPropertyListener& listener, AudioUnitPropertyID toProperty) {
    const OSStatus status = AudioUnitAddPropertyListener(unit, toProperty, listener.proc, listener.procInput);
    if (status != noErr) {
        BRLog("Error Adding Property Listener");
        throw NSError(NSOSStatusErrorDomain, status);
    }
    auto& r = registrations();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.held.emplace(RegistrationKey{unit, toProperty, listener.procInput}, listener.storage_);
}

void removeListener(AudioUnit unit, const AudioUnitPropertyListener& listener, AudioUnitPropertyID fromProperty) {
    const OSStatus status =
        AudioUnitRemovePropertyListenerWithUserData(unit, fromProperty, listener.proc, listener.procInput);
    if (status != noErr) {
        BRLog("Error Removing Property Listener");
        // The reference stays held on failure, because the unit may still call the pointer.
        return;
    }
    auto& r = registrations();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.held.find(RegistrationKey{unit, fromProperty, listener.procInput});
    if (it != r.held.end()) r.held.erase(it);
}
