#pragma once
// Audio-unit properties and property listeners over a unit handle, with platform statuses turned
// into thrown `NSError`s (status-code domain, the status as code). All calls use the global
// scope and element 0.
//
// A listener's callback lives in shared storage that the listener and every registration hold,
// so it is freed once the listener is gone and no unit still calls it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/foundation/NSError.hpp"

// Throws when the status is not 0.
void check(OSStatus status);

struct AudioUnitPropertyListener {
    using Callback = std::function<void(AudioUnit unit, AudioUnitPropertyID property)>;
    explicit AudioUnitPropertyListener(Callback callback);

    AudioUnitPropertyListenerProc proc;
    void* procInput;

private:
    friend void addListener(AudioUnit, const AudioUnitPropertyListener&, AudioUnitPropertyID);
    std::shared_ptr<Callback> storage_;
};

struct AudioUnitPropertyInfo {
    UInt32 dataSize = 0;
    Boolean writable = false;
};

AudioUnitPropertyInfo getPropertyInfo(AudioUnit unit, AudioUnitPropertyID propertyID);

template <class T>
T getProperty(AudioUnit unit, AudioUnitPropertyID propertyID, UInt32 dataSize) {
    std::vector<T> room(dataSize / sizeof(T) + 1);
    UInt32 size = dataSize;
    check(AudioUnitGetProperty(unit, propertyID, kAudioUnitScope_Global, 0, room.data(), &size));
    return room[0];
}

template <class T>
T getValue(AudioUnit unit, AudioUnitPropertyID forProperty) {
    return getProperty<T>(unit, forProperty, getPropertyInfo(unit, forProperty).dataSize);
}

template <class T>
void setProperty(AudioUnit unit, AudioUnitPropertyID propertyID, UInt32 dataSize, const T& data) {
    T copy = data;
    check(AudioUnitSetProperty(unit, propertyID, kAudioUnitScope_Global, 0, &copy, dataSize));
}

template <class T>
void setValue(AudioUnit unit, const T& value, AudioUnitPropertyID forProperty) {
    setProperty(unit, forProperty, getPropertyInfo(unit, forProperty).dataSize, value);
}

// Logs "Error Adding Property Listener" and throws on failure.
void addListener(AudioUnit unit, const AudioUnitPropertyListener& listener, AudioUnitPropertyID toProperty);
// Logs "Error Removing Property Listener" on failure; never throws.
void removeListener(AudioUnit unit, const AudioUnitPropertyListener& listener, AudioUnitPropertyID fromProperty);
