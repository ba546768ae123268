/*
 * Turns C-style calls on a unit handle into calls on the AUAudioUnit behind it, and turns refusals
 * into status codes. Property calls first go through one table that checks property, scope and
 * element and gives the size and whether it can be written; the get and set switches rely on those
 * checks. Parameter calls look the parameter up in the unit's tree. Timed MIDI and parameter
 * events get their sample time from a shared rule that depends on which render, if any, the caller
 * is inside.
 */
#include "platform/audiotoolbox/AudioUnit.hpp"

#include <cmath>
#include <cstring>

#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/foundation/FoundationErrors.hpp"

namespace {
// A null handle and a handle whose unit has gone both give null, which the callers answer with
// kAudio_ParamError.
AUAudioUnit* unitOf(AudioUnit handle) { return handle ? handle->unit : nullptr; }

// Only input and output have bus arrays. Any other scope, global included, gives null, so callers
// that accept global must map it first.
std::shared_ptr<AUAudioUnitBusArray> bussesFor(AUAudioUnit* u, AudioUnitScope scope) {
    if (scope == kAudioUnitScope_Input) return u->inputBusses();
    if (scope == kAudioUnitScope_Output) return u->outputBusses();
    return nullptr;
}

// Acts as the gate for all property access. Get and set call it before their own switch, so a bus
// they index afterwards has already passed the scope and element checks. On an error, size and
// writable must not be used.
OSStatus infoOf(AUAudioUnit* u, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                bool& writable) {
    switch (id) {
        case kAudioUnitProperty_ClassInfo: size = sizeof(AUAudioUnitState); writable = true; return noErr;
        case kAudioUnitProperty_SampleRate:
        case kAudioUnitProperty_StreamFormat: {
            // Global scope stands for the output busses here. Get and set repeat this mapping, and
            // the three places must agree, or the bus checked would not be the bus used.
            auto busses = bussesFor(u, scope == kAudioUnitScope_Global ? kAudioUnitScope_Output : scope);
            if (!busses) return kAudioUnitErr_InvalidScope;
            // The element is unsigned, so one upper check is enough: with a single bus, element 0
            // passes and element 1 is refused.
            if (element >= busses->count()) return kAudioUnitErr_InvalidElement;
            size = id == kAudioUnitProperty_SampleRate ? sizeof(Float64) : sizeof(AudioStreamBasicDescription);
            writable = true;
            return noErr;
        }
        case kAudioUnitProperty_ElementCount: size = sizeof(UInt32); writable = false; return noErr;
        case kAudioUnitProperty_Latency:
        case kAudioUnitProperty_TailTime: size = sizeof(Float64); writable = false; return noErr;
        case kAudioUnitProperty_MaximumFramesPerSlice:
        case kAudioUnitProperty_BypassEffect:
        case kAudioUnitProperty_OfflineRender: size = sizeof(UInt32); writable = true; return noErr;
        case kAudioUnitProperty_ParameterList: {
            auto tree = u->parameterTree();
            // The size follows the number of parameters: 3 parameters of 4 bytes give 12, and a
            // unit with no tree gives 0.
            size = static_cast<UInt32>((tree ? tree->allParameters().size() : 0) * sizeof(AudioUnitParameterID));
            writable = false;
            return noErr;
        }
        default: return kAudioUnitErr_InvalidProperty;
    }
}

// Copies one value out when the caller's buffer is large enough. A larger buffer is accepted, and
// the size is then lowered to what was written: a Float64 put into 16 bytes reports 8. A buffer
// that is too short is left untouched, as is its size.
template <class T>
OSStatus put(void* out, UInt32* ioSize, const T& value) {
    if (*ioSize < sizeof(T)) return kAudioUnitErr_InvalidPropertyValue;
    std::memcpy(out, &value, sizeof(T));
    *ioSize = sizeof(T);
    return noErr;
}

// Copies bytes instead of casting the pointer, so the caller's data needs no particular alignment.
// Extra bytes are ignored. AudioUnitSetProperty has checked pointer and size before it gets here,
// which is why it does not look at the result.
template <class T>
bool take(const void* in, UInt32 size, T& value) {
    if (!in || size < sizeof(T)) return false;
    std::memcpy(&value, in, sizeof(T));
    return true;
}

// Shared end of the sample rate and stream format setters. A null format means that none could be
// built from the request; a format the bus itself refuses comes back as the code of its NSError,
// so no exception crosses the C interface.
OSStatus setFormat(const std::shared_ptr<AUAudioUnitBus>& bus, std::shared_ptr<AVAudioFormat> format) {
    if (!format) return kAudioUnitErr_FormatNotSupported;
    try {
        bus->setFormat(std::move(format));
    } catch (const NSError& e) {
        return static_cast<OSStatus>(e.code());
    }
    return noErr;
}
}  // namespace

// Either output pointer may be null if the caller does not need it. On an error neither is
// written.
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    UInt32 size = 0;
    bool writable = false;
    OSStatus s = infoOf(u, id, scope, element, size, writable);
    if (s != noErr) return s;
    if (outDataSize) *outDataSize = size;
    if (outWritable) *outWritable = writable;
    return noErr;
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* outData, UInt32* ioDataSize) {
    AUAudioUnit* u = unitOf(unit);
    if (!u || !outData || !ioDataSize) return kAudio_ParamError;
    UInt32 size = 0;
    bool writable = false;
    // Must come before the switch: the bus lookup below has no range check of its own, and the
    // parameter list uses the size measured here.
    if (OSStatus s = infoOf(u, id, scope, element, size, writable); s != noErr) return s;
    switch (id) {
        case kAudioUnitProperty_ClassInfo: {
            if (*ioDataSize < sizeof(AUAudioUnitState)) return kAudioUnitErr_InvalidPropertyValue;
            // The result is assigned as an object, not copied as bytes, so outData must point to a
            // constructed AUAudioUnitState. A unit without a state gives an empty one.
            auto state = u->fullState();
            *static_cast<AUAudioUnitState*>(outData) = state ? *state : AUAudioUnitState();
            *ioDataSize = sizeof(AUAudioUnitState);
            return noErr;
        }
        case kAudioUnitProperty_SampleRate:
        case kAudioUnitProperty_StreamFormat: {
            auto bus = (*bussesFor(u, scope == kAudioUnitScope_Global ? kAudioUnitScope_Output : scope))[element];
            if (id == kAudioUnitProperty_SampleRate) return put(outData, ioDataSize, bus->format()->sampleRate());
            return put(outData, ioDataSize, bus->format()->streamDescription());
        }
        case kAudioUnitProperty_ElementCount: {
            // A scope without busses, such as global, counts as one element.
            auto busses = bussesFor(u, scope);
            return put(outData, ioDataSize, static_cast<UInt32>(busses ? busses->count() : 1));
        }
        case kAudioUnitProperty_Latency: return put(outData, ioDataSize, u->latency());
        case kAudioUnitProperty_TailTime: return put(outData, ioDataSize, u->tailTime());
        case kAudioUnitProperty_MaximumFramesPerSlice:
            return put(outData, ioDataSize, static_cast<UInt32>(u->maximumFramesToRender()));
        case kAudioUnitProperty_BypassEffect:
            return put(outData, ioDataSize, static_cast<UInt32>(u->shouldBypassEffect() ? 1 : 0));
        case kAudioUnitProperty_OfflineRender:
            return put(outData, ioDataSize, static_cast<UInt32>(u->isRenderingOffline() ? 1 : 0));
        case kAudioUnitProperty_ParameterList: {
            // A short buffer is refused as a whole and no partial list is written: 3 parameters
            // need 12 bytes, so 8 fail. An empty list succeeds with size 0, though outData must
            // still be non-null.
            if (*ioDataSize < size) return kAudioUnitErr_InvalidPropertyValue;
            auto* ids = static_cast<AudioUnitParameterID*>(outData);
            auto tree = u->parameterTree();
            std::size_t i = 0;
            if (tree)
                for (const auto& p : tree->allParameters()) ids[i++] = static_cast<AudioUnitParameterID>(p->address());
            *ioDataSize = size;
            return noErr;
        }
        default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* inData, UInt32 inDataSize) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    UInt32 size = 0;
    bool writable = false;
    if (OSStatus s = infoOf(u, id, scope, element, size, writable); s != noErr) return s;
    // Element count, latency, tail time and parameter list stop here, so the switch below has no
    // cases for them.
    if (!writable) return kAudioUnitErr_PropertyNotWritable;
    // Guarantees that each case below can read its full value. Longer data is accepted.
    if (!inData || inDataSize < size) return kAudioUnitErr_InvalidPropertyValue;
    switch (id) {
        case kAudioUnitProperty_ClassInfo:
            // An error code is passed on only from the OS status domain and only when it is not 0,
            // since a 0 would reach the caller as noErr although the state was refused.
            try {
                u->setFullState(*static_cast<const AUAudioUnitState*>(inData));
            } catch (const NSError& e) {
                // A state the unit refuses leaves it as it was.
                return e.domain() == NSOSStatusErrorDomain && e.code() != 0 ? static_cast<OSStatus>(e.code())
                                                                            : kAudioUnitErr_InvalidPropertyValue;
            }
            // Reached only when the unit has taken the state, so a refused state reports no
            // change.
            u->propertyChanged(id, scope, element);
            return noErr;
        case kAudioUnitProperty_SampleRate: {
            Float64 rate = 0;
            take(inData, inDataSize, rate);
            auto bus = (*bussesFor(u, scope == kAudioUnitScope_Global ? kAudioUnitScope_Output : scope))[element];
            const auto& f = bus->format();
            // Only the rate is new. Sample type, channel count and interleaving come from the
            // bus's present format, so setting 48000 on a stereo 44100 bus keeps it stereo.
            return setFormat(bus, AVAudioFormat::make(f->commonFormat(), rate, f->channelCount(), f->isInterleaved()));
        }
        case kAudioUnitProperty_StreamFormat: {
            AudioStreamBasicDescription asbd;
            take(inData, inDataSize, asbd);
            auto bus = (*bussesFor(u, scope == kAudioUnitScope_Global ? kAudioUnitScope_Output : scope))[element];
            return setFormat(bus, AVAudioFormat::fromStreamDescription(asbd));
        }
        case kAudioUnitProperty_MaximumFramesPerSlice: {
            UInt32 frames = 0;
            take(inData, inDataSize, frames);
            // The maximum is fixed while render resources are allocated. A caller has to
            // uninitialize the unit, set the value and initialize it again.
            if (u->renderResourcesAllocated()) return kAudioUnitErr_Initialized;
            u->setMaximumFramesToRender(frames);
            return noErr;
        }
        case kAudioUnitProperty_BypassEffect: {
            UInt32 v = 0;
            take(inData, inDataSize, v);
            // Any non-zero value turns bypass on, and a later get returns it as 1 or 0, not as the
            // number that was set.
            u->setShouldBypassEffect(v != 0);
            return noErr;
        }
        case kAudioUnitProperty_OfflineRender: {
            UInt32 v = 0;
            take(inData, inDataSize, v);
            u->setRenderingOffline(v != 0);
            // Reported on each set, even when the value is the same as before.
            u->propertyChanged(id, scope, element);
            return noErr;
        }
        default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* userData) {
    AUAudioUnit* u = unitOf(unit);
    if (!u || !proc) return kAudio_ParamError;
    // The property, the function and userData are all needed again to remove the listener.
    u->addPropertyListener(id, proc, userData);
    return noErr;
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* userData) {
    AUAudioUnit* u = unitOf(unit);
    if (!u || !proc) return kAudio_ParamError;
    // A removal that the unit reports as failed gives the same status as a null unit or function.
    return u->removePropertyListener(id, proc, userData) ? noErr : kAudio_ParamError;
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue) {
    AUAudioUnit* u = unitOf(unit);
    if (!u || !outValue) return kAudio_ParamError;
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
    auto tree = u->parameterTree();
    // A unit without a tree and an id the tree does not know end in the same status. In both cases
    // outValue keeps its old content.
    auto p = tree ? tree->parameterWithID(id, scope, element) : nullptr;
    if (!p) return kAudioUnitErr_InvalidParameter;
    *outValue = p->value();
    return noErr;
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
    auto tree = u->parameterTree();
    auto p = tree ? tree->parameterWithID(id, scope, element) : nullptr;
    if (!p) return kAudioUnitErr_InvalidParameter;
    // The value goes straight to the parameter object with no frame position.
    // AudioUnitScheduleParameters is the call that places a change at a given frame.
    p->setValue(value);
    return noErr;
}

OSStatus AudioUnitAddRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon) {
    AUAudioUnit* u = unitOf(unit);
    // The unit's own status is handed back unchanged; only a missing unit is answered here.
    return u ? u->addRenderNotify(proc, refCon) : kAudio_ParamError;
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon) {
    AUAudioUnit* u = unitOf(unit);
    return u ? u->removeRenderNotify(proc, refCon) : kAudio_ParamError;
}

OSStatus AudioUnitInitialize(AudioUnit unit) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    std::optional<NSError> error;
    // Reading the code below relies on the unit filling in the error whenever it returns false.
    if (u->allocateRenderResourcesAndReturnError(&error)) return noErr;
    return static_cast<OSStatus>(error->code());
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    u->deallocateRenderResources();
    return noErr;
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope, AudioUnitElement) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    // Scope and element play no part: the whole unit is reset.
    u->reset();
    return noErr;
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, UInt32 bus,
                         UInt32 frames, AudioBufferList* data) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    // An empty pull block, static so that it is built once and not at each render call.
    static const AURenderPullInputBlock none;
    // The block takes the frame count before the bus, the reverse of this function's own order.
    // Both are 32-bit numbers or convert silently, so a swap would still compile.
    return u->renderBlock()(flags, ts, frames, bus, data, none);
}

namespace {
// When an event `offset` frames into the unit's next render is due, by who asks (see the header).
AUEventSampleTime eventTime(AUAudioUnit& u, UInt32 offset) {
    // Fallback for callers outside any related render, and for renders without a valid sample
    // time: the offset is carried on top of the immediate marker, for the unit to resolve at its
    // next render.
    AUEventSampleTime when = AUEventSampleTimeImmediate + offset;
    const AURenderCycle* cycle = AURenderCycle::current();
    // Asked first, because a unit rendering inside a graph also has a current cycle, and the next
    // branch would then push its own events one cycle too late. At sample time 1000.0 an offset of
    // 64 gives 1064. Truncation drops a fractional part, so 1000.75 counts as 1000.
    if (const AudioTimeStamp* own = u.renderInProgressOnThisThread()) {
        if (own->mFlags & kAudioTimeStampSampleTimeValid)
            when = static_cast<AUEventSampleTime>(std::trunc(own->mSampleTime)) + offset;
    } else if (cycle && cycle->graph == u.renderGraph() &&
               (cycle->timestamp.mFlags & kAudioTimeStampSampleTimeValid)) {
        // The target may have rendered already in this cycle or may still be waiting, depending on
        // pull order. Aiming at the next cycle gives the same result either way: a cycle at 1000
        // with 512 frames and an offset of 64 gives 1576.
        when = static_cast<AUEventSampleTime>(std::trunc(cycle->timestamp.mSampleTime)) + cycle->frames + offset;
    }
    return when;
}
}  // namespace

OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events, UInt32 count) {
    AUAudioUnit* u = unitOf(unit);
    // A null event array is accepted as long as the count is 0; nothing is then queued.
    if (!u || (count > 0 && !events)) return kAudio_ParamError;
    for (UInt32 i = 0; i < count; ++i) {
        // Events are checked and queued one at a time, so an error stops the loop but does not
        // take back the earlier ones: if the third event is refused, the first two stay queued.
        const AudioUnitParameterEvent& e = events[i];
        if (e.scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        // Must precede the reads of eventValues.immediate, since that union holds ramp values for
        // the other type.
        if (e.eventType != kParameterEvent_Immediate) return kAudio_ParamError;
        const AUEventSampleTime when = eventTime(*u, e.eventValues.immediate.bufferOffset);
        if (!u->scheduleParameterHeldPastCycle(when, e.parameter, e.eventValues.immediate.value))
            return kAudioUnitErr_CannotDoInCurrentContext;
    }
    return noErr;
}

OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 offsetSampleFrame) {
    AUAudioUnit* u = unitOf(unit);
    if (!u) return kAudio_ParamError;
    // Only the low byte of the status is kept, while data bytes lose their top bit: 188 (0xBC)
    // becomes 60 (0x3C). A data byte can therefore not be mistaken for a status byte.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1 & 0x7F),
                                   static_cast<std::uint8_t>(data2 & 0x7F)};
    const std::uint8_t kind = bytes[0] & 0xF0;
    // Program change and channel pressure carry one data byte, the other channel messages two. The
    // low four bits hold the channel and are masked off first: 0xC5 counts as 0xC0 and gives
    // length 2.
    const NSInteger length = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    return u->scheduleMIDIEventHeldPastCycle(eventTime(*u, offsetSampleFrame), length, bytes)
               ? noErr
               : kAudioUnitErr_CannotDoInCurrentContext;
}

OSStatus MusicDeviceSysEx(MusicDeviceComponent unit, const std::uint8_t* data, UInt32 length) {
    AUAudioUnit* u = unitOf(unit);
    if (!u || !data || length == 0) return kAudio_ParamError;
    // Has no frame offset and does not use eventTime: the bytes are always queued as immediate, at
    // their given length and without masking.
    u->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate, 0, length, data);
    return noErr;
}
