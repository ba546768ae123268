#pragma once
// The audio-unit C interface over a unit handle (`AUAudioUnit::audioUnit()`), and music-device
// events. Properties served: ClassInfo (an AUAudioUnitState: get copies the full state into the
// caller's object, set restores from the caller's object; a state the unit refuses with an
// NSError gives its OS status, or kAudioUnitErr_InvalidPropertyValue), SampleRate, StreamFormat (per bus, as
// an AudioStreamBasicDescription), ElementCount, Latency, TailTime, MaximumFramesPerSlice,
// BypassEffect, OfflineRender and ParameterList. Parameters use the global scope, element 0.
// `MusicDeviceMIDIEvent` queues the message for a render of the target unit, whatever order a
// graph pulls its units in:
// - called inside the target's own render (its render block or render notifications), it is for
//   the render in progress, the offset counted from that render's first frame;
// - called from the render of another unit of the same graph cycle, it is for the cycle after the
//   one being rendered, the offset counted from that next cycle's first frame;
// - called from anywhere else (another thread, or a unit of another graph), it is for the
//   target's next render;
// - an offset past its cycle waits for the cycle that holds it instead of landing on the last
//   frame. The status is sent as given; the data bytes are masked to 7 bits.
// `AudioUnitScheduleParameters` places immediate parameter events (global scope) the same way, as
// render events of the unit's kernel, so they take effect at their frame, like notes.
#include <cstdint>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"

struct ComponentInstanceRecord {
    AUAudioUnit* unit = nullptr;  // cleared when the unit goes
};

using MusicDeviceComponent = AudioUnit;
using Boolean = bool;

constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

constexpr AudioUnitPropertyID kAudioUnitProperty_ClassInfo = 0;
constexpr AudioUnitPropertyID kAudioUnitProperty_SampleRate = 2;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterList = 3;
constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
constexpr AudioUnitPropertyID kAudioUnitProperty_ElementCount = 11;
constexpr AudioUnitPropertyID kAudioUnitProperty_Latency = 12;
constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
constexpr AudioUnitPropertyID kAudioUnitProperty_TailTime = 20;
constexpr AudioUnitPropertyID kAudioUnitProperty_BypassEffect = 21;
constexpr AudioUnitPropertyID kAudioUnitProperty_OfflineRender = 37;

using AudioUnitPropertyListenerProc = AUAudioUnit::PropertyListenerProc;
using AURenderCallback = AUAudioUnit::RenderNotifyProc;

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* userData);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* userData);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue);
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32 bufferOffsetInFrames);
OSStatus AudioUnitAddRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon);
OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
// Renders without a pull-input block (units that pull get -10876).
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                         UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData);

enum AUParameterEventType : UInt32 { kParameterEvent_Immediate = 1, kParameterEvent_Ramped = 2 };

struct AudioUnitParameterEvent {
    AudioUnitScope scope = kAudioUnitScope_Global;
    AudioUnitElement element = 0;
    AudioUnitParameterID parameter = 0;
    AUParameterEventType eventType = kParameterEvent_Immediate;
    union {
        struct {
            std::int32_t startBufferOffset;
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues{};
};

// Lock- and allocation-free: callable on a render thread. Only immediate events of the global
// scope are taken; a full queue gives kAudioUnitErr_CannotDoInCurrentContext.
OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events, UInt32 count);
OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 offsetSampleFrame);
OSStatus MusicDeviceSysEx(MusicDeviceComponent unit, const std::uint8_t* data, UInt32 length);
