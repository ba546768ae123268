#pragma once
// Render events and the blocks of the version-3 audio-unit interface. A unit's render block gets
// the cycle's events as a linked list sorted by sample time; every event of the list lies inside
// the cycle (sample time from the cycle's first frame to its last).
#include <cstdint>
#include <functional>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AURenderFunction.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"

// "Now": a time of AUEventSampleTimeImmediate + i means i frames into the next render.
constexpr AUEventSampleTime AUEventSampleTimeImmediate = static_cast<AUEventSampleTime>(-4294967296LL);

enum class AURenderEventType : std::uint8_t {
    Parameter = 1,
    ParameterRamp = 2,
    MIDI = 8,
    MIDISysEx = 9,
};
constexpr AURenderEventType AURenderEventParameter = AURenderEventType::Parameter;
constexpr AURenderEventType AURenderEventParameterRamp = AURenderEventType::ParameterRamp;
constexpr AURenderEventType AURenderEventMIDI = AURenderEventType::MIDI;
constexpr AURenderEventType AURenderEventMIDISysEx = AURenderEventType::MIDISysEx;

union AURenderEvent;

struct AURenderEventHeader {
    const AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved;
};

struct AUParameterEvent {
    const AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved[3];
    AUAudioFrameCount rampDurationSampleFrames;
    AUParameterAddress parameterAddress;
    AUValue value;
};

// Messages of up to three bytes; longer ones (system exclusive) keep their first three bytes and
// their full length, and are typed MIDISysEx.
struct AUMIDIEvent {
    const AURenderEvent* next;
    AUEventSampleTime eventSampleTime;
    AURenderEventType eventType;
    std::uint8_t reserved;
    std::uint16_t length;
    std::uint8_t cable;
    std::uint8_t data[3];
};

union AURenderEvent {
    AURenderEventHeader head;
    AUParameterEvent parameter;
    AUMIDIEvent MIDI;
};

// The three blocks called on every cycle use the lighter wrapper; the others stay std::function.
using AURenderPullInputBlock = AURenderFunction<AUAudioUnitStatus(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    NSInteger inputBusNumber, AudioBufferList* inputData)>;

using AUInternalRenderBlock = AURenderFunction<AUAudioUnitStatus(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    NSInteger outputBusNumber, AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
    const AURenderPullInputBlock& pullInputBlock)>;

using AURenderBlock = AURenderFunction<AUAudioUnitStatus(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    NSInteger outputBusNumber, AudioBufferList* outputData, const AURenderPullInputBlock& pullInputBlock)>;

using AURenderObserver = std::function<void(AudioUnitRenderActionFlags actionFlags, const AudioTimeStamp* timestamp,
                                            AUAudioFrameCount frameCount, NSInteger outputBusNumber)>;

using AUScheduleParameterBlock = std::function<void(AUEventSampleTime eventSampleTime,
                                                    AUAudioFrameCount rampDurationSampleFrames,
                                                    AUParameterAddress parameterAddress, AUValue value)>;

using AUScheduleMIDIEventBlock = std::function<void(AUEventSampleTime eventSampleTime, std::uint8_t cable,
                                                    NSInteger length, const std::uint8_t* midiBytes)>;

using AUMIDIOutputEventBlock = std::function<OSStatus(AUEventSampleTime eventSampleTime, std::uint8_t cable,
                                                      NSInteger length, const std::uint8_t* midiBytes)>;

// Host blocks a unit may call while rendering.
using AUHostMusicalContextBlock = std::function<bool(double* currentTempo, double* timeSignatureNumerator,
                                                     NSInteger* timeSignatureDenominator, double* currentBeatPosition,
                                                     NSInteger* sampleOffsetToNextBeat, double* currentMeasureDownbeatPosition)>;

using AUHostTransportStateFlags = std::uint32_t;
constexpr AUHostTransportStateFlags AUHostTransportStateChanged = 1;
constexpr AUHostTransportStateFlags AUHostTransportStateMoving = 2;
constexpr AUHostTransportStateFlags AUHostTransportStateRecording = 4;
constexpr AUHostTransportStateFlags AUHostTransportStateCycling = 8;

using AUHostTransportStateBlock = std::function<bool(AUHostTransportStateFlags* transportStateFlags,
                                                     double* currentSamplePosition, double* cycleStartBeatPosition,
                                                     double* cycleEndBeatPosition)>;
